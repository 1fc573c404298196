# A printer of the "vdrv-morvane" family that answers garbage: control
# characters and bytes that are not UTF-8 in its texts (ESC sequences, BEL,
# BS, CR, LF that would forge lines of output, DEL, C1 controls), texts where
# integers belong and integers where octets belong, levels no tray or supply
# can hold, negative capacities, counts and weights, dimensions in no unit,
# missing rows, a 64 KB text, the largest table index, and job times that are
# control sequences rather than dates. Rows are indexed as in morvanejobs.
.1.3.6.1.2.1.1.1.0 string Velkor Morvane 9100\x1b[2J\x07
.1.3.6.1.2.1.1.2.0 objectid .1.3.6.1.4.1.58812.2.31
.1.3.6.1.2.1.1.5.0 string prn\x1b]0;owned\x07
.1.3.6.1.2.1.1.6.0 string Hall\x1b[31m 1\x0d\x0aalert: critical forged line\x08\x7f\x9b\xff\xfe
.1.3.6.1.2.1.25.3.2.1.2.1 objectid .1.3.6.1.2.1.25.3.1.5
.1.3.6.1.2.1.25.3.2.1.2.4 objectid .1.3.6.1.4.1.58812.8.52.2.55
.1.3.6.1.2.1.25.3.2.1.3.1 string Morvane 9100\x0a\x1b[1mduplex: forged
.1.3.6.1.2.1.25.3.2.1.5.1 string running
.1.3.6.1.2.1.25.3.5.1.1.1 integer -7
.1.3.6.1.2.1.25.3.5.1.2.1 integer 123456
# Supplies: a level far above its capacity, a negative capacity, a capacity
# as text, a level below the markers, a level as text.
.1.3.6.1.2.1.43.11.1.1.8.1.1 integer 2000
.1.3.6.1.2.1.43.11.1.1.8.1.2 integer -5
.1.3.6.1.2.1.43.11.1.1.8.1.3 string lots
.1.3.6.1.2.1.43.11.1.1.8.1.4 integer 100
.1.3.6.1.2.1.43.11.1.1.8.1.5 integer 500
.1.3.6.1.2.1.43.11.1.1.9.1.1 integer 2147483647
.1.3.6.1.2.1.43.11.1.1.9.1.2 integer 40
.1.3.6.1.2.1.43.11.1.1.9.1.3 integer 30
.1.3.6.1.2.1.43.11.1.1.9.1.4 integer -100
.1.3.6.1.2.1.43.11.1.1.9.1.5 string half
# Alerts: row 1 whole, row 2147483647 with its severity as text, a 64 KB
# description and no group or code.
.1.3.6.1.2.1.43.18.1.1.2.1.1 integer 4
.1.3.6.1.2.1.43.18.1.1.2.1.2147483647 string critical
.1.3.6.1.2.1.43.18.1.1.4.1.1 integer 5
.1.3.6.1.2.1.43.18.1.1.7.1.1 integer 1101
.1.3.6.1.2.1.43.18.1.1.8.1.1 string Toner low\x1b[8m\x0aalert: info forged\x07
.1.3.6.1.2.1.43.18.1.1.8.1.2147483647 repeat 65536 X
# Inputs: 1 with a level far above its capacity, dimensions in unit 99 and
# out of range, a negative weight; 2 above its capacity; 3 with capacity 0;
# 4 below the markers; 5 with its capacity as text and nothing else.
.1.3.6.1.2.1.43.8.2.1.3.1.1 integer 99
.1.3.6.1.2.1.43.8.2.1.6.1.1 integer 2147483647
.1.3.6.1.2.1.43.8.2.1.7.1.1 integer -7
.1.3.6.1.2.1.43.8.2.1.9.1.1 integer 2000
.1.3.6.1.2.1.43.8.2.1.9.1.2 integer 100
.1.3.6.1.2.1.43.8.2.1.9.1.3 integer 0
.1.3.6.1.2.1.43.8.2.1.9.1.4 integer 500
.1.3.6.1.2.1.43.8.2.1.9.1.5 string many
.1.3.6.1.2.1.43.8.2.1.10.1.1 integer 2147483647
.1.3.6.1.2.1.43.8.2.1.10.1.2 integer 3000
.1.3.6.1.2.1.43.8.2.1.10.1.3 integer 40
.1.3.6.1.2.1.43.8.2.1.10.1.4 integer -100
.1.3.6.1.2.1.43.8.2.1.11.1.1 integer 0
.1.3.6.1.2.1.43.8.2.1.11.1.2 integer 0
.1.3.6.1.2.1.43.8.2.1.11.1.3 integer 0
.1.3.6.1.2.1.43.8.2.1.11.1.4 integer 0
.1.3.6.1.2.1.43.8.2.1.11.1.5 string ready
.1.3.6.1.2.1.43.8.2.1.13.1.1 string Tray 1
.1.3.6.1.2.1.43.8.2.1.13.1.2 string Tray 2
.1.3.6.1.2.1.43.8.2.1.13.1.3 string Tray 3
.1.3.6.1.2.1.43.8.2.1.13.1.4 string Tray 4
.1.3.6.1.2.1.43.8.2.1.13.1.5 string Bypass Tray
.1.3.6.1.2.1.43.8.2.1.20.1.1 integer -80
.1.3.6.1.2.1.43.8.2.1.21.1.1 string Plain\x1b[5m Paper\x0a\x85tray: forged
.1.3.6.1.2.1.43.8.2.1.21.1.2 string \xff\xfe\xc3\x28
.1.3.6.1.2.1.43.8.2.1.22.1.1 string blue\x1b
# Jobs: an active job whose name forges a line and whose submission time is
# ESC [ 2 J ESC ] 0, a negative count of copies and an owner of 64 KB; a
# completed job with the month 13.
.1.3.6.1.4.1.58812.8.51.5.1.1.4.3.21.3 string Report\x1b[2J.pdf\x0a  9  forged.pdf  owner mallory
.1.3.6.1.4.1.58812.8.51.5.1.1.4.3.22.3 repeat 65536 a
.1.3.6.1.4.1.58812.8.51.5.1.1.4.4.31.3 string Invoice\x07\x08\x08\x08
.1.3.6.1.4.1.58812.8.51.5.1.1.4.4.32.3 string bob\x9b2J
.1.3.6.1.4.1.58812.8.59.6.1.1.4.3.10.1.58.7 integer 0
.1.3.6.1.4.1.58812.8.59.6.1.1.4.4.11.1.58.8 integer 0
.1.3.6.1.4.1.58812.8.59.6.1.1.5.3.10.1.58.7 integer 21
.1.3.6.1.4.1.58812.8.59.6.1.1.5.4.11.1.58.8 integer 31
.1.3.6.1.4.1.58812.8.59.6.1.1.6.3.10.1.58.7 integer 22
.1.3.6.1.4.1.58812.8.59.6.1.1.6.4.11.1.58.8 integer 32
.1.3.6.1.4.1.58812.8.59.6.1.1.9.3.10.1.58.7 string printing
.1.3.6.1.4.1.58812.8.59.6.1.1.9.4.11.1.58.8 integer 17
.1.3.6.1.4.1.58812.8.59.10.1.1.4.3.10.1.58.7 integer -5
.1.3.6.1.4.1.58812.8.59.10.1.1.10.3.10.1.58.7 octet 1B 5B 32 4A 1B 5D 30 00
.1.3.6.1.4.1.58812.8.59.16.1.1.7.4.11.1.58.8 octet 07 EA 0D 1F 09 1E 05 00
