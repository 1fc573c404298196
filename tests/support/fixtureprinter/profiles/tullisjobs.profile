# A printer of the "vdrv-tullis" family with jobs in the maker's private job
# MIB: the history group is 151; rows are indexed group.number.key. Row 2.22
# has no name, no owner and an unknown state, and is kept. The cancel object
# of the active job 2.21 accepts sets ("-rw").
.1.3.6.1.2.1.1.1.0 string Velkor Tullis 300
.1.3.6.1.2.1.1.2.0 objectid .1.3.6.1.4.1.58812.2.44
.1.3.6.1.2.1.1.5.0 string prn-tullis
.1.3.6.1.4.1.58812.8.51.5.1.1.4.2.41.3 string Plan.dwg
.1.3.6.1.4.1.58812.8.51.5.1.1.4.2.42.3 string carol
.1.3.6.1.4.1.58812.8.51.5.1.1.4.151.51.3 string Letter
.1.3.6.1.4.1.58812.8.51.5.1.1.4.151.52.3 string dave
.1.3.6.1.4.1.58812.8.59.6.1.1.5.2.21.6 integer 41
.1.3.6.1.4.1.58812.8.59.6.1.1.5.2.22.9 integer 0
.1.3.6.1.4.1.58812.8.59.6.1.1.5.151.20.5 integer 51
.1.3.6.1.4.1.58812.8.59.6.1.1.6.2.21.6 integer 42
.1.3.6.1.4.1.58812.8.59.6.1.1.6.2.22.9 integer 0
.1.3.6.1.4.1.58812.8.59.6.1.1.6.151.20.5 integer 52
.1.3.6.1.4.1.58812.8.59.6.1.1.9.2.21.6 integer 12
.1.3.6.1.4.1.58812.8.59.6.1.1.9.2.22.9 integer 50
.1.3.6.1.4.1.58812.8.59.6.1.1.9.151.20.5 integer 99
.1.3.6.1.4.1.58812.8.59.10.1.1.4.2.21.6 integer 1
.1.3.6.1.4.1.58812.8.76.3.2.1.1.101.8.6 integer 0 -rw
.1.3.6.1.4.1.58812.8.76.3.2.1.2.101.8.6 integer 5
