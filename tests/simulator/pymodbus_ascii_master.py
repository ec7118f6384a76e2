#!/usr/bin/python3
"""Talks Modbus ASCII to the simulator with pymodbus, an independent master.

Usage: pymodbus_ascii_master.py PORT [BAUD STOPBITS]
Prints one line per exchange: what was asked, then the registers or the
exception code, or "none" when nothing came back.
"""
import sys

from pymodbus.client import ModbusSerialClient
from pymodbus.exceptions import ModbusException
from pymodbus.transaction import ModbusAsciiFramer


def show(name, response):
    if response is None or isinstance(response, ModbusException):
        print(name, "none")
    elif response.isError():
        code = getattr(response, "exception_code", None)
        print(name, "exception", code if code is not None else "none")
    elif hasattr(response, "registers"):
        print(name, *response.registers)
    else:
        print(name, "ok")


def main():
    port = sys.argv[1]
    baud = int(sys.argv[2]) if len(sys.argv) > 2 else 9600
    stopbits = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    # 8 data bits: a Linux pseudo-terminal refuses 7, and ASCII frames fit either.
    client = ModbusSerialClient(port=port, framer=ModbusAsciiFramer, baudrate=baud,
                                bytesize=8, parity="N", stopbits=stopbits, timeout=3)
    if not client.connect():
        print("connect failed")
        return 1
    show("holding", client.read_holding_registers(0, 2, slave=1))
    show("input", client.read_input_registers(0, 2, slave=1))
    show("write-range", client.write_register(159, 5, slave=1))
    show("write-ok", client.write_register(159, 45, slave=1))
    show("readback", client.read_holding_registers(159, 1, slave=1))
    show("unmapped", client.read_holding_registers(114, 2, slave=1))
    client.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
