// A text dump of a document for comparing two documents (a written one and the one read back):
// every slot of every table with its place in the scene tree and the facts of its kind, then the
// document's own dump; and the UUIDs of a text or of a file's bytes replaced by their order.
#pragma once

#include "Vornic3DObject.h"
#include "VornicBasicPathArc.h"
#include "VornicCamera.h"
#include "VornicChar3D.h"
#include "VornicDecalObject.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicEmitter.h"
#include "VornicGeometry.h"
#include "VornicEntityType.h"
#include "VornicImage.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicSceneNode.h"
#include "VornicTransform.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace VornicTest
{

using namespace Vornic;

inline const Vornic::enumEntityType kAllTables[] = {
	eEntityType_OBJECT, eEntityType_CAMERA, eEntityType_MATERIAL, eEntityType_GEOMETRY, eEntityType_POLYGONS_TABLE,
	eEntityType_TEXTURE_COORDINATES_TABLE, eEntityType_TRANSFORM, eEntityType_VERTICES_NORMALS_TABLE, eEntityType_VERTICES_TABLE,
	eEntityType_IMAGE, eEntityType_TRANSFORM_NODE, eEntityType_DOCUMENT_INSTANCE, eEntityType_DECAL, eEntityType_LIGHT,
	eEntityType_BSPLINE, eEntityType_LIGHT_SOURCE, eEntityType_CHAR3D, eEntityType_STRING3D, eEntityType_STRING3D_INFO,
	eEntityType_MATERIAL_GROUP, eEntityType_SECTION_PLANE, eEntityType_DECAL_OBJECT, eEntityType_GEOMETRY2D, eEntityType_ANNOTATION,
	eEntityType_POLYLINES_TABLE, eEntityType_BASIC_SHAPE_OBJECT, eEntityType_LINE_PATH, eEntityType_EMITTER,
	eEntityType_SKELETON_JOINT, eEntityType_SCENE_NODE_QUERY, eEntityType_MORPH_CONTROLLER,
};

inline std::string Index(const Vornic::CVornicEntity* entity)
{
	return entity == nullptr ? "-" : std::to_string(entity->ID().Index());
}

// Every slot of every table: presence, name, deletion, and for scene nodes their place in the
// tree; then the document's own text dump. UUIDs are replaced by their order of appearance.
inline std::string Dump(Vornic::CVornicDocument* d)
{
	std::ostringstream out;
	for (enumEntityType type : kAllTables)
	{
		out << "table " << std::hex << type << std::dec << " size " << d->TableSize(type) << "\n";
		for (unsigned int i = 1; i < d->TableSize(type); ++i)
		{
			CVornicEntity* e = d->EntityAt(type, i);
			out << " " << i << ":";
			if (e == nullptr)
			{
				out << " null\n";
				continue;
			}
			out << " " << e->Name().toStdString() << " own=" << e->ID().Index() << (e->IsDeleted() ? " deleted" : "");
			if (auto* node = dynamic_cast<CVornicSceneNode*>(e))
			{
				out << " parent=" << Index(node->Parent(false)) << " transform=" << Index(node->LocalTransform()) << " children=";
				std::vector<CVornicSceneNode*> children;
				node->Children(children, false);
				for (CVornicSceneNode* child : children)
					out << std::hex << child->EntityType() << std::dec << ":" << Index(child) << ",";
				if (node->IsHidden())
					out << " hidden";
			}
			if (auto* instance = dynamic_cast<CVornicDocumentInstance*>(e))
				out << " places=" << (instance->DefinitionDocument() ? instance->DefinitionDocument()->getNumRootSceneNodes() : 0);
			if (auto* object = dynamic_cast<CVornic3DObject*>(e))
				out << " material=" << Index(object->Material()) << " geometry=" << Index(object->Geometry());
			if (auto* sticker = dynamic_cast<CVornicDecalObject*>(e))
				out << " decal scale=" << sticker->Scale() << " targets=" << sticker->ObjectsForDecal().size() << " prepared=" << sticker->IsPrepared()
					<< " u=" << sticker->UExtent() << " corner=" << sticker->CornerPosition(2, false).X();
			if (auto* image = dynamic_cast<CVornicImage*>(e))
				out << " size=" << image->Width() << "x" << image->Height();
			if (auto* emitter = dynamic_cast<CVornicEmitter*>(e))
				out << " emitter=" << emitter->GetEmitterType();
			if (auto* character = dynamic_cast<CVornicChar3D*>(e))
				out << " order=" << character->Order() << " owner=" << character->OwnerString3DID().Index();
			if (auto* spline = dynamic_cast<CVornicBSpline*>(e))
			{
				out << " points=" << spline->ControlPointsCount() << " closed=" << spline->IsClosed()
					<< " circle=" << (dynamic_cast<CVornicCircularPath*>(spline->BasicPath()) != nullptr);
				for (uint64_t k = 0; k < spline->ControlPointsCount(); ++k)
					out << " " << spline->ControlPointAt(k)->Point().X() << "," << spline->ControlPointAt(k)->Point().Y() << ","
						<< spline->ControlPointAt(k)->Point().Z();
			}
			if (auto* line = dynamic_cast<CVornicLinePath*>(e))
				out << " circular=" << line->IsCircular() << " path=" << (line->BasicPath() ? line->BasicPath()->Type() : -1);
			out << "\n";
		}
	}
	out << "active camera " << Index(d->ActiveCamera()) << "\n";
	d->Print(out);
	return out.str();
}

inline bool IsUuidAt(const std::string& s, size_t at, size_t step)
{
	static const char kForm[] = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
	if (at + 36 * step > s.size())
		return false;
	for (size_t k = 0; k < 36; ++k)
	{
		const unsigned char c = static_cast<unsigned char>(s[at + k * step]);
		if (step == 2 && s[at + k * step + 1] != '\0')
			return false;
		if (kForm[k] == '-' ? c != '-' : !std::isxdigit(c))
			return false;
	}
	return true;
}

// Replaces each UUID text (one byte per character, or two for UTF-16 file strings) by a marker
// of the same length naming its order of first appearance.
inline std::string NormaliseUuids(std::string s, size_t step)
{
	std::map<std::string, int> seen;
	for (size_t i = 0; i + 36 * step <= s.size(); ++i)
	{
		if (!IsUuidAt(s, i, step))
			continue;
		std::string key;
		for (size_t k = 0; k < 36; ++k)
			key.push_back(s[i + k * step]);
		const int n = seen.emplace(key, static_cast<int>(seen.size())).first->second;
		std::string marker = "uuid#" + std::to_string(n);
		marker.resize(36, '.');
		for (size_t k = 0; k < 36; ++k)
			s[i + k * step] = marker[k];
		i += 36 * step - 1;
	}
	return s;
}

} // namespace VornicTest
