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
