// The abstract reader and writer of attribute-bytes settings.
#include "filterpipeline/filterutilities/attributebytesreaderwriter.h"

AttributeBytesReaderWriter::~AttributeBytesReaderWriter() = default;
