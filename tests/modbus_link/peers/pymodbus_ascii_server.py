#!/usr/bin/python3
"""A pymodbus server in Modbus ASCII framing behind a pseudo-terminal.

pymodbus opens a serial port by path, and so does the library under test;
so this script makes two pseudo-terminal pairs, lets pymodbus serve on one
slave, relays bytes between the two masters and prints the other slave's
path on stdout when the server is ready. It ends when stdin closes.

Registers follow peer_registers.h: holding r = 0xA000 + 7r, input
r = 0x5000 + 3r, for r below 300, at unit 1.
"""
import asyncio
import logging
import os
import sys
import tty

logging.disable(logging.CRITICAL)

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.server import StartAsyncSerialServer

COUNT = 300


def context():
    holding = [(0xA000 + 7 * r) & 0xFFFF for r in range(COUNT)]
    inputs = [(0x5000 + 3 * r) & 0xFFFF for r in range(COUNT)]
    store = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, holding),
                               ir=ModbusSequentialDataBlock(0, inputs),
                               zero_mode=True)
    return ModbusServerContext(slaves={1: store}, single=False)


async def main():
    server_master, server_slave = os.openpty()
    client_master, client_slave = os.openpty()
    for fd in (server_slave, client_slave):
        tty.setraw(fd)
    loop = asyncio.get_running_loop()

    def relay(source, target):
        try:
            data = os.read(source, 4096)
        except OSError:
            return
        while data:
            data = data[os.write(target, data):]

    loop.add_reader(server_master, relay, server_master, client_master)
    loop.add_reader(client_master, relay, client_master, server_master)

    # A pseudo-terminal carries 8-bit characters whatever it is told, and
    # may refuse a request for 7; ASCII frames pass either way.
    server = await StartAsyncSerialServer(context=context(), framer=ModbusAsciiFramer,
                                          port=os.ttyname(server_slave), baudrate=19200,
                                          bytesize=8, parity="N", stopbits=1,
                                          defer_start=True)
    await server.start()

    stop = asyncio.Event()

    def stdin_closed():
        if not os.read(sys.stdin.fileno(), 4096):
            stop.set()

    loop.add_reader(sys.stdin.fileno(), stdin_closed)
    print(os.ttyname(client_slave), flush=True)
    await stop.wait()
    await server.shutdown()


asyncio.run(main())
