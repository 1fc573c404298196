# Chooses a watermark of the user's store through "qdhost settings" on a fresh
# machine root with the sample printer: the first session seeds the store with
# the three presets; a watermark is chosen by its id and brings its type along,
# the draw mode is kept, the choice outlives the session and reads back by its
# name, the names the refusal lists are taken (an id the store lacks is not),
# an entry that left the store falls back to none, and choosing none takes the
# type with it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/hostcheck.cmake)
file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT})
seed_sample_printer(${ROOT})
set(sPrinter "Velkor Sample Printer")

# A fresh user: nothing chosen, and the store now holds the presets.
run_settings(0 sFresh get vdrv-watermark get vdrv-watermark-type get vdrv-watermark-drawmode)
expect_in("${sFresh}" "vdrv-watermark = None ")
expect_in("${sFresh}" "vdrv-watermark-type = wm-type-none ")
expect_in("${sFresh}" "vdrv-watermark-drawmode = blended ")
watermark_store(lsStores)
file(READ ${lsStores} sStore)
foreach(sSection "[1]" "[2]" "[3]")
  expect_in("${sStore}" "${sSection}")
endforeach()

# The first preset by its id: its type follows; the draw mode is set beside it.
run_settings(0 sChosen set vdrv-watermark=1 get vdrv-watermark-type
         set vdrv-watermark-drawmode=foreground apply)
expect_in("${sChosen}" "vdrv-watermark-type = wm-type-text ")
expect_not_in("${sChosen}" "held at")
expect_in("${sChosen}" "apply: ok")

# The choice is the user's preference: a new session finds it.
run_settings(0 sAgain get vdrv-watermark get vdrv-watermark-type get vdrv-watermark-drawmode)
expect_in("${sAgain}" "vdrv-watermark = CONFIDENTIAL ")
expect_in("${sAgain}" "vdrv-watermark-type = wm-type-text ")
expect_in("${sAgain}" "vdrv-watermark-drawmode = foreground ")

# The names the feature lists are the words it takes, and each reads back as
# given; an id the store lacks is refused with the list of names.
foreach(sName "DRAFT" "None" "COPY" "Custom" "CONFIDENTIAL")
  run_settings(0 sNamed set vdrv-watermark=${sName} get vdrv-watermark)
  expect_in("${sNamed}" "set vdrv-watermark: ok")
  expect_in("${sNamed}" "vdrv-watermark = ${sName} (specified)")
  expect_not_in("${sNamed}" "held at")
endforeach()
run_settings(0 sByName set vdrv-watermark=COPY get vdrv-watermark-type apply)
expect_in("${sByName}" "vdrv-watermark-type = wm-type-text ")
run_settings(0 sKept get vdrv-watermark)
expect_in("${sKept}" "vdrv-watermark = COPY (specified)")
run_settings(4 sRefused set vdrv-watermark=99)
expect_in("${sRefused}" "vdrv-watermark: not supported: the supported values are None, Custom, CONFIDENTIAL, DRAFT, COPY")
expect_in("${sRefused}" "set vdrv-watermark: 0x8058000B")

# A chosen entry that left the store falls back to none, its type with it.
run_settings(0 sThird set vdrv-watermark=3 apply)
file(READ ${lsStores} sStore)
string(FIND "${sStore}" "[3]" iThird)
string(SUBSTRING "${sStore}" 0 ${iThird} sStore)
file(WRITE ${lsStores} "${sStore}")
run_settings(0 sVanished get vdrv-watermark get vdrv-watermark-type)
expect_in("${sVanished}" "vdrv-watermark = None ")
expect_in("${sVanished}" "vdrv-watermark-type = wm-type-none ")
run_settings(0 sFirst set vdrv-watermark=1 apply)

# None takes the type back to none.
run_settings(0 sNone set vdrv-watermark=0 get vdrv-watermark-type apply)
expect_in("${sNone}" "vdrv-watermark-type = wm-type-none ")
run_settings(0 sAfter get vdrv-watermark)
expect_in("${sAfter}" "vdrv-watermark = None ")
