#!/usr/bin/env python3
"""Writes the application's artwork as SVG files beside this script.

The images are vector sources, drawn by the program at whatever pixel density the screen has.
Run it after changing a drawing: python3 make_images.py (the outputs are committed).
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

LIT = "#3fe0ff"      # a lit control: the player's cyan
DIM = "#8a9099"      # an unlit glyph, still legible on the dark panel
RED = "#ff3b30"
GREEN = "#4cd964"


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n'
            '<defs>\n'
            '<linearGradient id="cap" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#3a3e45"/><stop offset="1" stop-color="#16181c"/>'
            '</linearGradient>\n'
            '<linearGradient id="capOn" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#24404a"/><stop offset="1" stop-color="#0c1a20"/>'
            '</linearGradient>\n'
            '</defs>\n' + body + '\n</svg>\n')


def capsule(width, height, on):
    fill = "url(#capOn)" if on else "url(#cap)"
    edge = LIT if on else "#5a5f68"
    return (f'<rect x="1" y="1" width="{width - 2}" height="{height - 2}" rx="{height / 2 - 2}" '
            f'fill="{fill}" stroke="{edge}" stroke-opacity="{0.9 if on else 0.6}" '
            'stroke-width="1"/>')


def glyph(shape, on):
    colour = LIT if on else DIM
    # A lit glyph sits on a soft halo of its own colour (drawn as a wide faint copy, since the
    # SVG renderer of the toolkit has no blur).
    halo = (f'<g fill="{colour}" stroke="{colour}" stroke-width="4" stroke-opacity="0.25" '
            f'fill-opacity="0.25">{shape}</g>') if on else ''
    return halo + f'<g fill="{colour}" stroke="{colour}">{shape}</g>'


def button(name, shape, width=46, height=30):
    for state in ("on", "off"):
        on = state == "on"
        write(f"{name}_{state}", svg(width, height, capsule(width, height, on) + glyph(shape, on)))


def write(name, text):
    with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as out:
        out.write(text)


def transport():
    button("db_Play_F", '<path d="M18 8 L31 15 L18 22 Z" stroke-linejoin="round"/>')
    button("db_Play_R", '<path d="M28 8 L15 15 L28 22 Z" stroke-linejoin="round"/>')
    button("db_Pause", '<rect x="17" y="8" width="4" height="14" stroke="none"/>'
                       '<rect x="25" y="8" width="4" height="14" stroke="none"/>')
    button("db_loop", '<path d="M15 13 a6 6 0 0 1 6 -5 h6 l-2 -2 M31 17 a6 6 0 0 1 -6 5 h-6 '
                      'l2 2" fill="none" stroke-width="2" stroke-linecap="round"/>'
                      '<path d="M27 5 l3 3 l-3 3 Z M19 19 l-3 3 l3 3 Z" stroke="none"/>')
    letter = ('<text x="23" y="20" font-family="DejaVu Sans" font-weight="bold" '
              'font-size="13" text-anchor="middle" stroke="none">{}</text>')
    button("db_set_in", '<path d="M13 8 v14" stroke-width="2"/>' + letter.format("A"))
    button("db_set_out", '<path d="M33 8 v14" stroke-width="2"/>' + letter.format("B"))


def recorder():
    for state, on in (("on", True), ("off", False)):
        light = RED if on else "#4a1512"
        halo = f'<circle cx="8" cy="8" r="7.5" fill="{RED}" fill-opacity="0.3"/>' if on else ''
        write(f"db_rec_ind_{state}", svg(16, 16, halo +
              f'<circle cx="8" cy="8" r="6" fill="{light}" stroke="#222" stroke-width="1"/>'
              '<circle cx="6" cy="6" r="2" fill="#ffffff" fill-opacity="0.35"/>'))
    write("db_start_recording_off", svg(46, 30, capsule(46, 30, False) +
          f'<circle cx="23" cy="15" r="7" fill="{RED}"/>'))
    write("db_stop_recording_off", svg(46, 30, capsule(46, 30, False) +
          f'<rect x="17" y="9" width="12" height="12" rx="1.5" fill="{DIM}"/>'))
    write("RecordingControls_Record", svg(48, 48,
          '<circle cx="24" cy="24" r="22" fill="url(#cap)" stroke="#5a5f68"/>'
          f'<circle cx="24" cy="24" r="11" fill="{RED}"/>'))
    write("RecordingControls_Stop", svg(48, 48,
          '<circle cx="24" cy="24" r="22" fill="url(#cap)" stroke="#5a5f68"/>'
          f'<rect x="15" y="15" width="18" height="18" rx="2" fill="{LIT}"/>'))


def icon(name, size, body):
    write(name, svg(size, size, body))


def list_icons():
    note = ('<path d="M6 12.5 V3.5 L13 2 V11" fill="none" stroke-width="1.4"/>'
            '<ellipse cx="4.6" cy="12.6" rx="2" ry="1.6" stroke="none"/>'
            '<ellipse cx="11.6" cy="11.1" rx="2" ry="1.6" stroke="none"/>')
    icon("type_AAC", 16, f'<g fill="{LIT}" stroke="{LIT}">{note}</g>')
    icon("type_aiff", 16, f'<g fill="{GREEN}" stroke="{GREEN}">{note}</g>')
    icon("type_VIDEO", 16,
         '<rect x="1.5" y="3" width="13" height="10" rx="1.5" fill="#f0a030"/>'
         '<path d="M6.5 5.5 L11 8 L6.5 10.5 Z" fill="#1a1a1a"/>'
         '<g fill="#1a1a1a"><rect x="2.5" y="4" width="1.5" height="1.5"/>'
         '<rect x="2.5" y="7.25" width="1.5" height="1.5"/>'
         '<rect x="2.5" y="10.5" width="1.5" height="1.5"/>'
         '<rect x="12" y="4" width="1.5" height="1.5"/>'
         '<rect x="12" y="7.25" width="1.5" height="1.5"/>'
         '<rect x="12" y="10.5" width="1.5" height="1.5"/></g>')


def preference_icons():
    icon("preficon_general", 32,
         '<rect x="2" y="2" width="28" height="28" rx="6" fill="#4a5058"/>'
         '<g stroke="#e8eaed" stroke-width="2" stroke-linecap="round">'
         '<path d="M9 8 v16 M16 8 v16 M23 8 v16"/></g>'
         f'<g fill="{LIT}"><rect x="6" y="17" width="6" height="4" rx="1"/>'
         '<rect x="13" y="10" width="6" height="4" rx="1"/>'
         '<rect x="20" y="14" width="6" height="4" rx="1"/></g>')
    icon("preficon_SWUpdate", 32,
         '<circle cx="16" cy="16" r="14" fill="#2f7de1"/>'
         '<path d="M16 7 v13 M10 15 l6 6 l6 -6" fill="none" stroke="#ffffff" stroke-width="3" '
         'stroke-linecap="round" stroke-linejoin="round"/>'
         '<path d="M9 24 h14" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round"/>')
    # A key above a foot pedal: the keys and the MIDI pedals that drive the player.
    icon("preficon_keys", 32,
         '<rect x="2" y="2" width="28" height="28" rx="6" fill="#4a5058"/>'
         '<rect x="8" y="5" width="16" height="11" rx="2" fill="#e8eaed"/>'
         '<path d="M12 13 h8" stroke="#4a5058" stroke-width="1.5" stroke-linecap="round"/>'
         f'<path d="M7 27 L25 27 L23 20 L9 22 Z" fill="{LIT}"/>')
    icon("default", 32,
         '<rect x="2" y="2" width="28" height="28" rx="6" fill="#4a5058"/>'
         '<path d="M7 13 h4 l6 -5 v16 l-6 -5 h-4 Z" fill="#e8eaed"/>'
         f'<path d="M20 12 a5 5 0 0 1 0 8 M23 9 a9 9 0 0 1 0 14" fill="none" stroke="{LIT}" '
         'stroke-width="2" stroke-linecap="round"/>')


def toolbar_icons():
    line = 'fill="none" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'
    stroke = line + ' stroke="#e8eaed"'
    lit = line + f' stroke="{LIT}"'
    icon("tb_open", 24, f'<path d="M3 7 h6 l2 2 h10 v10 h-18 Z" {stroke}/>'
                        f'<path d="M12 17 v-6 M9 13 l3 -3 l3 3" {lit}/>')
    icon("tb_remove", 24, f'<path d="M6 12 h12" {stroke}/>')
    icon("tb_add", 24, f'<path d="M6 12 h12 M12 6 v12" {stroke}/>')
    icon("tb_clear", 24, f'<path d="M5 7 h14 M9 7 v-2 h6 v2 M7 7 l1 13 h8 l1 -13" {stroke}/>'
                         f'<path d="M10.5 10.5 v6 M13.5 10.5 v6" {stroke}/>')
    icon("tb_info", 24, f'<circle cx="12" cy="12" r="9" {stroke}/>'
                        '<circle cx="12" cy="7.5" r="1.4" fill="#e8eaed"/>'
                        f'<path d="M12 11 v6" {stroke}/>')
    icon("tb_levels", 24, f'<g fill="{GREEN}"><rect x="4" y="12" width="3" height="8"/>'
                          '<rect x="9" y="7" width="3" height="13"/>'
                          '<rect x="14" y="10" width="3" height="10"/></g>'
                          f'<rect x="19" y="4" width="3" height="16" fill="{RED}"/>')
    icon("tb_video", 24, f'<rect x="2.5" y="6" width="13" height="12" rx="2" {stroke}/>'
                         f'<path d="M16 10.5 l5 -3 v9 l-5 -3" {stroke}/>')
    icon("tb_export", 24, f'<path d="M5 13 v7 h14 v-7" {stroke}/>'
                          f'<path d="M12 15 v-11 M8 8 l4 -4 l4 4" {lit}/>')
    icon("tb_record", 24, f'<circle cx="12" cy="12" r="9" {stroke}/>'
                          f'<circle cx="12" cy="12" r="5" fill="{RED}"/>')
    icon("tb_prefs", 24, f'<circle cx="12" cy="12" r="3.5" {stroke}/>'
                         f'<path d="M12 2.5 v3 M12 18.5 v3 M2.5 12 h3 M18.5 12 h3 M5.3 5.3 l2.1 2.1 '
                         f'M16.6 16.6 l2.1 2.1 M5.3 18.7 l2.1 -2.1 M16.6 7.4 l2.1 -2.1" {stroke}/>')


def application_icon():
    icon("rehearza", 128,
         '<rect x="6" y="6" width="116" height="116" rx="26" fill="url(#cap)" '
         'stroke="#5a5f68" stroke-width="2"/>'
         f'<path d="M30 86 q17 -52 34 0 t34 0" fill="none" stroke="{LIT}" stroke-width="7" '
         'stroke-linecap="round"/>'
         '<path d="M52 34 L84 52 L52 70 Z" fill="#e8eaed" fill-opacity="0.9"/>')


if __name__ == "__main__":
    transport()
    recorder()
    list_icons()
    preference_icons()
    toolbar_icons()
    application_icon()
