#pragma once

namespace Vornic
{

// One bit per kind of document entity; the bit selects the document table that holds it.
enum enumEntityType : int
{
	eEntityType_NONE = 0,
	eEntityType_OBJECT = 0x1,
	eEntityType_CAMERA = 0x2,
	eEntityType_MATERIAL = 0x4,
	eEntityType_GEOMETRY = 0x8,
	eEntityType_POLYGONS_TABLE = 0x10,
	eEntityType_TEXTURE_COORDINATES_TABLE = 0x20,
	eEntityType_TRANSFORM = 0x40,
	eEntityType_VERTICES_NORMALS_TABLE = 0x80,
	eEntityType_VERTICES_TABLE = 0x100,
	eEntityType_IMAGE = 0x200,
	eEntityType_TRANSFORM_NODE = 0x400,
	eEntityType_DOCUMENT_INSTANCE = 0x800,
	eEntityType_DECAL = 0x1000,
	eEntityType_LIGHT = 0x2000,
	eEntityType_BSPLINE = 0x4000,
	eEntityType_LIGHT_SOURCE = 0x8000,
	eEntityType_CHAR3D = 0x10000,
	eEntityType_STRING3D = 0x20000,
	eEntityType_STRING3D_INFO = 0x40000,
	eEntityType_MATERIAL_GROUP = 0x80000,
	eEntityType_SECTION_PLANE = 0x100000,
	eEntityType_DECAL_OBJECT = 0x200000,
	eEntityType_GEOMETRY2D = 0x400000,
	eEntityType_ANNOTATION = 0x800000,
	eEntityType_POLYLINES_TABLE = 0x1000000,
	eEntityType_BASIC_SHAPE_OBJECT = 0x2000000,
	eEntityType_LINE_PATH = 0x4000000,
	eEntityType_EMITTER = 0x8000000,
	eEntityType_SKELETON_JOINT = 0x10000000,
	eEntityType_SCENE_NODE_QUERY = 0x20000000,
	eEntityType_MORPH_CONTROLLER = 0x40000000,
};

// The number of entity tables of a document, one per bit above.
constexpr int kVornicEntityTableCount = 31;

} // namespace Vornic
