// The public face of jet/storage: everything the layers above (index, sql,
// api, tools) use. Other headers in this folder are private to it.
#pragma once

#include "DatabaseHeader.h"
#include "Error.h"
#include "FileIo.h"
#include "Format.h"
#include "PageNo.h"
#include "Pager.h"
#include "TableDef.h"
#include "Value.h"
