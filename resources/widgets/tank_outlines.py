#!/usr/bin/env python3
# Writes tank_single.svg and tank_double.svg (the outlines of one reservoir
# and of a lower and an upper reservoir, 200 x 220, transparent where the
# water shows): python3 tank_outlines.py <folder>.
# Walls are drawn as a dark rectangle with a
# lighter one inset by a pixel, so every edge sits on the pixel grid.
import sys
out = sys.argv[1]

HEAD = '''<svg xmlns="http://www.w3.org/2000/svg" width="200" height="220" viewBox="0 0 200 220">
  <defs>
    <linearGradient id="wallV" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#c3ccd5"/>
      <stop offset="0.5" stop-color="#98a4b0"/>
      <stop offset="1" stop-color="#6f7b88"/>
    </linearGradient>
    <linearGradient id="wallH" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#a9b3bd"/>
      <stop offset="1" stop-color="#66727f"/>
    </linearGradient>
    <linearGradient id="pipeV" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#4a5866"/>
      <stop offset="0.35" stop-color="#a3b0bd"/>
      <stop offset="1" stop-color="#3d4955"/>
    </linearGradient>
    <linearGradient id="pipeH" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#4a5866"/>
      <stop offset="0.35" stop-color="#a3b0bd"/>
      <stop offset="1" stop-color="#3d4955"/>
    </linearGradient>
    <radialGradient id="volute" cx="0.4" cy="0.35" r="0.7">
      <stop offset="0" stop-color="#7fb6ee"/>
      <stop offset="1" stop-color="#1d5796"/>
    </radialGradient>
    <linearGradient id="motor" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#c4ccd4"/>
      <stop offset="0.45" stop-color="#8895a2"/>
      <stop offset="1" stop-color="#4a5560"/>
    </linearGradient>
    <linearGradient id="slab" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#7a838c"/>
      <stop offset="1" stop-color="#4a5159"/>
    </linearGradient>
  </defs>
'''
DARK = '#262d35'

def wall(x, y, w, h, grad):
    return (f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{DARK}"/>\n'
            f'  <rect x="{x+1}" y="{y+1}" width="{w-2}" height="{h-2}" fill="url(#{grad})"/>\n')

def pipe_v(x, y, w, h):
    return (f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{DARK}"/>\n'
            f'  <rect x="{x+1}" y="{y}" width="{w-2}" height="{h}" fill="url(#pipeV)"/>\n')

def pipe_h(x, y, w, h):
    return (f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{DARK}"/>\n'
            f'  <rect x="{x}" y="{y+1}" width="{w}" height="{h-2}" fill="url(#pipeH)"/>\n')

def flange_v(x, y, w):   # a flange across a vertical pipe
    return f'  <rect x="{x}" y="{y}" width="{w}" height="3" fill="#3d4955" stroke="{DARK}" stroke-width="1"/>\n'

def flange_h(x, y, h):
    return f'  <rect x="{x}" y="{y}" width="3" height="{h}" fill="#3d4955" stroke="{DARK}" stroke-width="1"/>\n'

def valve_v(cx, cy):     # bow-tie valve on a vertical pipe
    return (f'  <path d="M{cx-6} {cy-7} H{cx+6} L{cx-6} {cy+7} H{cx+6} Z" fill="#2f6fb0" stroke="{DARK}" stroke-width="1" stroke-linejoin="round"/>\n'
            f'  <rect x="{cx-1}" y="{cy-1}" width="9" height="2" fill="{DARK}"/>\n'
            f'  <rect x="{cx+7}" y="{cy-4}" width="3" height="8" rx="1" fill="#e53935" stroke="{DARK}" stroke-width="0.8"/>\n')

def pump(x, y):
    """Pump on a base; (x, y) is the top left of its 48 x 26 box."""
    s = ''
    s += f'  <rect x="{x}" y="{y+21}" width="48" height="5" rx="1" fill="#3b4450" stroke="{DARK}" stroke-width="1"/>\n'
    s += f'  <rect x="{x+24}" y="{y+2}" width="21" height="17" rx="2.5" fill="url(#motor)" stroke="{DARK}" stroke-width="1"/>\n'
    for i in range(4):
        yy = y + 5.5 + 3 * i
        s += f'  <line x1="{x+27}" y1="{yy}" x2="{x+42}" y2="{yy}" stroke="#4a5560" stroke-width="1"/>\n'
    s += f'  <rect x="{x+44}" y="{y+6}" width="3" height="9" rx="1" fill="#5a6570" stroke="{DARK}" stroke-width="0.8"/>\n'
    s += f'  <rect x="{x+20}" y="{y+7}" width="5" height="7" fill="#5a6570" stroke="{DARK}" stroke-width="0.8"/>\n'
    s += f'  <circle cx="{x+12}" cy="{y+10}" r="10" fill="url(#volute)" stroke="#123a66" stroke-width="1.2"/>\n'
    s += f'  <circle cx="{x+12}" cy="{y+10}" r="3.5" fill="#dde5ee" stroke="#123a66" stroke-width="1"/>\n'
    s += f'  <circle cx="{x+12}" cy="{y+10}" r="1.3" fill="#123a66"/>\n'
    return s

def slab():
    return ('  <rect x="0" y="214" width="200" height="6" fill="url(#slab)"/>\n'
            '  <rect x="0" y="214" width="200" height="1" fill="#9aa3ac"/>\n')

def arrow_right(x, y):
    return f'  <path d="M{x} {y-3} L{x+5} {y} L{x} {y+3}" fill="none" stroke="#ffffff" stroke-width="1.6" stroke-linejoin="round" stroke-linecap="round"/>\n'

def arrow_up(x, y):
    return f'  <path d="M{x-3} {y+5} L{x} {y} L{x+3} {y+5}" fill="none" stroke="#ffffff" stroke-width="1.6" stroke-linejoin="round" stroke-linecap="round"/>\n'

# One reservoir: water in columns 12..116 down to row 213.
single = HEAD + slab()
single += pipe_v(146, 40, 9, 150)                 # discharge, up
single += pipe_h(146, 33, 54, 9)                  # and out to the right
single += f'  <rect x="144" y="31" width="13" height="13" rx="2" fill="#5d6975" stroke="{DARK}" stroke-width="1"/>\n'
single += flange_v(144, 150, 13)
single += valve_v(150.5, 110)
single += arrow_up(150.5, 70)
single += arrow_right(178, 37.5)
single += pipe_h(123, 194, 20, 9)                 # suction from the tank
single += flange_h(123, 192, 13)
single += pump(138, 188)
single += wall(5, 12, 7, 208, 'wallV')            # left wall
single += wall(117, 12, 7, 208, 'wallV')          # right wall
single += wall(5, 214, 119, 6, 'wallH')           # floor
single += wall(3, 9, 11, 4, 'wallH')              # rims
single += wall(115, 9, 11, 4, 'wallH')
single += '</svg>\n'

# Lower reservoir (columns 12..92, floor at 214) and upper tank on legs
# (columns 100..191, floor at 144).
double = HEAD + slab()
for lx in (108, 178):
    double += wall(lx, 150, 6, 64, 'wallV')       # legs
double += f'  <path d="M113 158 L178 206 M113 206 L178 158" stroke="#5d6975" stroke-width="1.5"/>\n'
double += pipe_v(132, 150, 9, 40)                 # discharge into the upper tank
double += valve_v(136.5, 168)
double += pipe_h(99, 194, 28, 9)                  # suction from the lower reservoir
double += flange_h(99, 192, 13)
double += pump(124, 188)
double += wall(5, 160, 7, 60, 'wallV')
double += wall(93, 160, 7, 60, 'wallV')
double += wall(5, 214, 95, 6, 'wallH')
double += wall(3, 157, 11, 4, 'wallH')
double += wall(91, 157, 11, 4, 'wallH')
double += wall(93, 2, 7, 149, 'wallV')            # upper tank
double += wall(192, 2, 7, 149, 'wallV')
double += wall(93, 144, 106, 7, 'wallH')
double += wall(91, 0, 11, 4, 'wallH')
double += wall(190, 0, 10, 4, 'wallH')
double += '</svg>\n'

open(f'{out}/tank_single.svg', 'w').write(single)
open(f'{out}/tank_double.svg', 'w').write(double)
