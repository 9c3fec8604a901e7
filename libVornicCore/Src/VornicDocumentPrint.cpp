// The plain-text inventory of a document's tables, for inspection.

#include "Vornic3DPolygon.h"
#include "VornicDocument.h"
#include "VornicEntity.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <locale>
#include <ostream>

namespace Vornic
{

namespace
{

// Writes no line break; the callers add it.
void PrintID(std::ostream& out, const CVornicEntity* entity)
{
	entity->ID().Print(out);
}

// One line for each entry. A null entry gives a blank line, so that the position of a line still
// tells the index.
void PrintVectors(std::ostream& out, const CVornic3DVectorsTable* table)
{
	const unsigned long n = table->Size();
	for (unsigned long k = 0; k < n; ++k)
	{
		const CVornic3DVertex* v = table->At(k);
		if (v == nullptr)
			out << std::endl;
		else
			out << v->X() << " , " << v->Y() << " , " << v->Z() << std::endl;
	}
}

// "Polygon" corners: the first three; a shorter polygon prints the corners it has.
void PrintPolygon(std::ostream& out, const CVornic3DPolygon* polygon)
{
	// A null polygon counts as having no corners and prints a blank line. A polygon with corners
	// 4, 5, 6, 7 prints "4 , 5 , 6".
	const unsigned int corners = polygon == nullptr ? 0 : std::min(polygon->CornerCount(), 3u);
	for (unsigned int c = 0; c < corners; ++c)
		out << (c == 0 ? "" : " , ") << polygon->VertexIndex(c);
	out << std::endl;
}

} // namespace

void CVornicDocument::Print(CVornicString path) const
{
	// An existing file is emptied on opening. When the file cannot be opened, the call returns
	// without a report.
	std::ofstream out(path.toStdString(), std::ios::out | std::ios::trunc);
	if (!out)
		return;
	Print(out);
}

// Writes the document's UUID, then the entry counts of the tables, then the entries table by
// table. The first sections give the contents of the entries, the last ones only their IDs.
void CVornicDocument::Print(std::ostream& stream) const
{
	// Numbers print the same in every user locale.
	const std::locale previous = stream.imbue(std::locale::classic());
	std::ostream& out = stream;
	out << "document " << static_cast<CVornicString>(m_uuid).toStdString() << std::endl;

	auto count = [&](enumEntityType type, const char* label) {
		// The default entry at index 0 is not counted: a size of 4 prints 3. The size is unsigned,
		// so an empty table needs its own case, as 0 - 1 would wrap to a huge number.
		const uint64_t size = TableSize(type);
		out << (size == 0 ? uint64_t{0} : size - 1) << label << std::endl;
	};
	count(eEntityType_TRANSFORM, " transforms");
	count(eEntityType_VERTICES_TABLE, " verticeisTables");
	count(eEntityType_VERTICES_NORMALS_TABLE, " verticiesNormalsTables");
	count(eEntityType_POLYGONS_TABLE, " polygonsTables");
	count(eEntityType_TEXTURE_COORDINATES_TABLE, " textureCoordinatesTables");
	count(eEntityType_GEOMETRY, " geometries");
	count(eEntityType_GEOMETRY2D, " geometries2D");
	count(eEntityType_TRANSFORM_NODE, " transformNodes");
	count(eEntityType_OBJECT, " objects");
	count(eEntityType_DOCUMENT_INSTANCE, " documentsInstances");
	count(eEntityType_CAMERA, " cams");
	count(eEntityType_EMITTER, " emitters");
	count(eEntityType_MATERIAL, " materials");
	count(eEntityType_DECAL, " decals");
	count(eEntityType_LIGHT_SOURCE, " lightSources");
	count(eEntityType_LIGHT, " lights");
	// Skeleton joints and morph controllers are only counted; the listings below do not include
	// them.
	count(eEntityType_SKELETON_JOINT, " skeletonJoints");
	count(eEntityType_MORPH_CONTROLLER, " mirphControllers");
	out << std::endl;

	// Calls the body for the entries from index 1 on and passes over null ones. The number given
	// to the body is the table index, so a gap in the printed numbers shows where an entry is
	// null.
	const auto entries = [&](enumEntityType type, auto body) {
		const unsigned int n = TableSize(type);
		if (n < 2)
			return;
		for (unsigned int j = 1; j < n; ++j)
			if (CVornicEntity* entity = EntityAt(type, j))
				body(j, entity);
	};

	entries(eEntityType_VERTICES_TABLE, [&](unsigned int j, CVornicEntity* entity) {
		// The cast rests on the table type named in the call. The compiler would accept another
		// table class here too, so type and class must be changed together.
		auto* table = static_cast<CVornicVerticiesTable*>(entity);
		out << std::endl << "verticiesTable " << j << " size= " << table->Size() << std::endl;
		PrintID(out, entity);
		out << std::endl;
		PrintVectors(out, table);
	});
	entries(eEntityType_VERTICES_NORMALS_TABLE, [&](unsigned int j, CVornicEntity* entity) {
		auto* table = static_cast<CVornicVerticiesNormalsTable*>(entity);
		out << std::endl << "verticiesNormalsTable " << j << " size= " << table->Size() << std::endl;
		PrintID(out, entity);
		out << std::endl;
		PrintVectors(out, table);
	});
	entries(eEntityType_POLYGONS_TABLE, [&](unsigned int j, CVornicEntity* entity) {
		auto* table = static_cast<CVornicPolygonsTable*>(entity);
		const uint64_t n = table->Size();
		out << std::endl << "polygonsTable " << j << " size= " << n << std::endl;
		PrintID(out, entity);
		out << std::endl;
		for (uint64_t k = 0; k < n; ++k)
			PrintPolygon(out, table->At(static_cast<unsigned int>(k)));
	});
	entries(eEntityType_TEXTURE_COORDINATES_TABLE, [&](unsigned int j, CVornicEntity* entity) {
		auto* table = static_cast<CVornicTextureCoordinatesTable*>(entity);
		const unsigned long n = table->Size();
		out << std::endl << "textureCoordinatesTable " << j << " size= " << n << std::endl;
		PrintID(out, entity);
		out << std::endl;
		for (unsigned long k = 0; k < n; ++k)
		{
			// A null coordinate still gets its line break, which keeps lines and indexes in step.
			const CVornicTextureCoordinate* c = table->At(k);
			if (c != nullptr)
				out << c->U() << " , " << c->V();
			out << std::endl;
		}
	});
	entries(eEntityType_TRANSFORM, [&](unsigned int j, CVornicEntity* entity) {
		auto* transform = static_cast<CVornicTransform*>(entity);
		out << std::endl << "transform " << j << std::endl;
		PrintID(out, entity);
		for (int k = 0; k < 16; ++k)
		{
			// The break comes before each group of four, so the first one also ends the ID line.
			// Value 6 is M(1, 2), the third value of the second line; each value, the last
			// included, is followed by a comma.
			if (k % 4 == 0)
				out << std::endl;
			out << transform->Matrix().M(k / 4, k % 4) << " , ";
		}
		out << std::endl;
	});

	// The kinds listed by number and ID alone, in output order. A further kind needs only a row
	// here.
	const std::pair<enumEntityType, const char*> identities[] = {
		{eEntityType_GEOMETRY, "geometry "},
		{eEntityType_GEOMETRY2D, "geometries2D "},
		{eEntityType_OBJECT, "object "},
		{eEntityType_MATERIAL, "material "},
		{eEntityType_TRANSFORM_NODE, "transformNode "},
		{eEntityType_DOCUMENT_INSTANCE, "documentsInstance "},
		{eEntityType_CAMERA, "camera "},
		{eEntityType_EMITTER, "emitter "},
		{eEntityType_DECAL, "decal "},
		{eEntityType_LIGHT_SOURCE, "lightSources "},
		{eEntityType_LIGHT, "lights "},
	};
	// The label is captured through an initializer because C++17 does not let a lambda capture a
	// structured binding by its name.
	for (const auto& [type, label] : identities)
		entries(type, [&, label = label](unsigned int j, CVornicEntity* entity) {
			out << std::endl << label << j << std::endl;
			PrintID(out, entity);
			out << std::endl;
		});
	// The stream belongs to the caller, who gets it back with the locale it came with.
	stream.imbue(previous);
}

} // namespace Vornic
