# A printer of the "vdrv-pendrix" family: standard tables, no location read,
# no saved-job disk and no directory settings; three trays, one black toner.
.1.3.6.1.2.1.1.1.0 string Velkor Pendrix 40
.1.3.6.1.2.1.1.2.0 objectid .1.3.6.1.4.1.58812.2.52
.1.3.6.1.2.1.1.5.0 string prn-pendrix
.1.3.6.1.2.1.1.6.0 string Reception
.1.3.6.1.2.1.25.3.2.1.3.1 string Pendrix 40
.1.3.6.1.2.1.25.3.2.1.5.1 integer 2
.1.3.6.1.2.1.25.3.5.1.1.1 integer 3
.1.3.6.1.2.1.25.3.5.1.2.1 octet 00 00
.1.3.6.1.2.1.43.5.1.1.17.1 string PDX-0001
.1.3.6.1.2.1.43.8.2.1.9.1.1 integer 250
.1.3.6.1.2.1.43.8.2.1.9.1.2 integer 500
.1.3.6.1.2.1.43.8.2.1.9.1.3 integer 100
.1.3.6.1.2.1.43.8.2.1.10.1.1 integer 125
.1.3.6.1.2.1.43.8.2.1.10.1.2 integer 500
.1.3.6.1.2.1.43.8.2.1.10.1.3 integer 0
.1.3.6.1.2.1.43.8.2.1.11.1.1 integer 0
.1.3.6.1.2.1.43.8.2.1.11.1.2 integer 0
.1.3.6.1.2.1.43.8.2.1.11.1.3 integer 3
.1.3.6.1.2.1.43.8.2.1.21.1.1 string Plain
.1.3.6.1.2.1.43.8.2.1.21.1.2 string Plain
.1.3.6.1.2.1.43.8.2.1.21.1.3 string Envelope
.1.3.6.1.2.1.43.8.2.1.13.1.1 string Tray 1
.1.3.6.1.2.1.43.8.2.1.13.1.2 string Tray 2
.1.3.6.1.2.1.43.8.2.1.13.1.3 string MP Tray
.1.3.6.1.2.1.43.11.1.1.6.1.1 string Black Toner
.1.3.6.1.2.1.43.11.1.1.8.1.1 integer 100
.1.3.6.1.2.1.43.11.1.1.9.1.1 integer 64
