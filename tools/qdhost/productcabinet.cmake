# Included by the qdhost test scripts that change the sample product's data:
# qd_product_cabinet(FOLDER) packs FOLDER's sampleprinter.map (as models.map),
# sampleprinter.vcap and sampleprinter-constraints.xml into FOLDER/qddsupp.cab
# with gcab, the product cabinet that a seed in FOLDER installs in place of
# the package's own.
function(qd_product_cabinet sFolder)
  set(sProduct ${sFolder}/product/V5.0/VKSP)
  file(MAKE_DIRECTORY ${sProduct})
  file(COPY_FILE ${sFolder}/sampleprinter.map ${sProduct}/models.map)
  file(COPY_FILE ${sFolder}/sampleprinter.vcap ${sProduct}/sampleprinter.vcap)
  file(COPY_FILE ${sFolder}/sampleprinter-constraints.xml
       ${sProduct}/sampleprinter-constraints.xml)
  execute_process(COMMAND gcab -c -z ${sFolder}/qddsupp.cab V5.0/VKSP/models.map
                          V5.0/VKSP/sampleprinter.vcap V5.0/VKSP/sampleprinter-constraints.xml
                  WORKING_DIRECTORY ${sFolder}/product RESULT_VARIABLE iCab ERROR_VARIABLE sCabErr)
  if(NOT iCab EQUAL 0)
    message(FATAL_ERROR "gcab failed: ${iCab}\n${sCabErr}")
  endif()
endfunction()

# seed_fax_printer(ROOT SEED CAPS): the sample printer of SEED on ROOT/machine
# made a LAN fax printer (the seed and the sample files beside it copied into
# ROOT/seed first): its product data announce "LANFAX", its capabilities take
# a fax job, and its driver capabilities are the eight bytes CAPS (hex, as
# the seed writes "vBaseDriverCaps"): "00,02,..." a PostScript driver,
# "28,04,..." one of the XPS pipeline. Fails the test when seeding fails.
function(seed_fax_printer root seed caps)
  file(MAKE_DIRECTORY ${root}/seed)
  get_filename_component(sSeedFolder ${seed} DIRECTORY)
  file(GLOB lsSources ${sSeedFolder}/sample*)
  file(COPY ${lsSources} DESTINATION ${root}/seed)
  file(READ ${seed} sSeed)
  string(REPLACE "\"vInstallCompleted\"=\"yes\""
                 "\"vInstallCompleted\"=\"yes\"\n\"vBaseDriverCaps\"=hex:${caps}"
                 sSeed "${sSeed}")
  file(WRITE ${root}/seed/faxprinter.seed "${sSeed}")
  file(APPEND ${root}/seed/sampleprinter.map "LANFAX: YES\n")
  file(READ ${root}/seed/sampleprinter.vcap sCaps)
  string(REPLACE "<value syntax=\"keyword\">sides</value>\n    </job-creation-attributes-supported>"
                 "<value syntax=\"keyword\">sides</value>\n      <value syntax=\"keyword\">fax-out-col</value>\n    </job-creation-attributes-supported>"
                 sCaps "${sCaps}")
  string(REPLACE "  </capabilities-attributes>"
                 "    <fax-out-col-supported syntax=\"1setOf\">\n      <value syntax=\"keyword\">media-col</value>\n    </fax-out-col-supported>\n  </capabilities-attributes>"
                 sCaps "${sCaps}")
  file(WRITE ${root}/seed/sampleprinter.vcap "${sCaps}")
  qd_product_cabinet(${root}/seed)
  seed_sample_printer(${root}/machine ${root}/seed/faxprinter.seed)
endfunction()
