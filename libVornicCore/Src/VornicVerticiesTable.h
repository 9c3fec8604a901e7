#pragma once

#include "Vornic3DVectorsTable.h"

namespace Vornic
{

class CVornicDocument;

// A document's table of vertex positions.
class CVornicVerticiesTable : public CVornic3DVectorsTable
{
public:
	// With the flag, made by the process-wide tables creator (float storage by default).
	static CVornicVerticiesTable* Create(CVornicDocument* document, bool throughCreator);
	enumEntityType EntityType() const override { return eEntityType_VERTICES_TABLE; }
};

} // namespace Vornic
