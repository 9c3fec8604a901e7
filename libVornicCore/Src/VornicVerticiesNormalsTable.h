#pragma once

#include "Vornic3DVectorsTable.h"

namespace Vornic
{

class CVornicDocument;

// A document's table of vertex normals.
class CVornicVerticiesNormalsTable : public CVornic3DVectorsTable
{
public:
	static CVornicVerticiesNormalsTable* Create(CVornicDocument* document, bool throughCreator);
	enumEntityType EntityType() const override { return eEntityType_VERTICES_NORMALS_TABLE; }
	void FlipNormals();
};

} // namespace Vornic
