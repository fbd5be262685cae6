# The schemas under tools/schema/ accept the example device's files and the
# valid fixtures, and reject the broken ones, as xmllint --schema judges.
#   -DXMLLINT=path -DSRC=source dir
cmake_minimum_required(VERSION 3.25)

set(cloud ${SRC}/examples/device/cloud/cellular_cloud)
set(data ${SRC}/tests/tools/data/check)
set(schema ${SRC}/tools/schema)
# schema|file|0 (valid) or 1 (rejected)
set(cases
  "ril_feature_config|${cloud}/brook/ril_feature_config.xml|0"
  "ril_feature_config|${data}/every-name-feature.xml|0"
  "ril_feature_config|${data}/feature-faults.xml|1"
  "ril_feature_config|${data}/broken.xml|1"
  "BandInfo|${cloud}/quarry/BandInfo.xml|0"
  "BandInfo|${data}/every-name-band.xml|0"
  "BandInfo|${data}/band-faults.xml|1"
  "BandInfo|${data}/band-misspelt.xml|1"
  "BandInfo|${data}/band-empty.xml|1"
  "BandInfo|${data}/too-many-attributes.xml|1"
  "chipset_prop|${cloud}/quarry/chipset_prop.xml|0"
  "chipset_prop|${data}/every-name-chipset.xml|0"
  "chipset_prop|${data}/chipset-faults.xml|1"
  "chipset_prop|${data}/chipset-empty-vendor.xml|1")
foreach(c ${cases})
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 xsd)
  list(GET c 1 file)
  list(GET c 2 rejected)
  execute_process(COMMAND ${XMLLINT} --noout --schema ${schema}/${xsd}.xsd ${file}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rejected AND rc EQUAL 0)
    message(FATAL_ERROR "${xsd}.xsd accepts ${file}, which is broken")
  elseif(NOT rejected AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${xsd}.xsd rejects ${file}:\n${err}")
  endif()
endforeach()
