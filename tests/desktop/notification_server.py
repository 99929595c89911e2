#!/usr/bin/python3
"""The desktop's notification service, for the desktop suite.

    notification_server.py RECORD_FILE

Owns org.freedesktop.Notifications on the session bus (DBUS_SESSION_BUS_ADDRESS) and
answers Notify as a desktop would, writing each notification to RECORD_FILE as one line of
JSON: {"app": ..., "summary": ..., "body": ...}. Prints "ready" once it owns the name.
"""

import json
import sys

from gi.repository import Gio, GLib

INTERFACE = '''
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>'''


def main():
    record = sys.argv[1]
    loop = GLib.MainLoop()
    shown = [0]

    def called(connection, sender, path, interface, method, parameters, invocation):
        if method == 'Notify':
            app, _, _, summary, body, _, _, _ = parameters.unpack()
            with open(record, 'a', encoding='utf-8') as out:
                out.write(json.dumps({'app': app, 'summary': summary, 'body': body}) + '\n')
            shown[0] += 1
            invocation.return_value(GLib.Variant('(u)', (shown[0],)))
        elif method == 'GetCapabilities':
            invocation.return_value(GLib.Variant('(as)', (['body', 'body-markup'],)))
        elif method == 'GetServerInformation':
            invocation.return_value(GLib.Variant('(ssss)', ('test', 'fw', '1', '1.2')))
        else:
            invocation.return_value(None)

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object('/org/freedesktop/Notifications', node.interfaces[0], called, None, None)

    def acquired(*_):
        print('ready', flush=True)

    def lost(*_):
        print('the name org.freedesktop.Notifications is taken', file=sys.stderr, flush=True)
        loop.quit()

    Gio.bus_own_name_on_connection(bus, 'org.freedesktop.Notifications',
                                   Gio.BusNameOwnerFlags.NONE, acquired, lost)
    loop.run()


if __name__ == '__main__':
    main()
