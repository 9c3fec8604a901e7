/*
 * Saves documents to files, loads them back and compares the two sides, and also feeds the reader
 * older, damaged and hand-built files. Scenes are built in code and turned into text by the dump
 * helpers, so two documents are equal for these tests when their texts are equal. The fixture
 * gives each test a directory and destroys the documents it has collected, while saving and
 * loading go through one documents container whose active document and last-read version are
 * shared state. A normal save is a bracket: prepare, write, finish the archive, undo the
 * preparation with the same version. Layout tests skip that bracket and compare or write raw bytes
 * instead.
 */
#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "VornicArchivableFactory.h"
#include "VornicBasicShapeObject.h"
#include "VornicAnnotation.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicLoops.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicBasicLight.h"
#include "VornicCamera.h"
#include "VornicDecal.h"
#include "VornicLight.h"
#include "VornicMaterial.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicReadArchive.h"
#include "VornicString3D.h"
#include "VornicString3DInfo.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"
#include "VornicWriteArchive.h"

#include "LargestAllocation.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Vornic;
namespace fs = std::filesystem;

namespace
{

// Joins the index within the entity's table and the number of its type, so two documents that hold
// the same entity at the same place give the same text even though their UUIDs differ. An entity
// that moves to another index on reading changes the text.
std::string Id(const CVornicID& id)
{
	return std::to_string(id.Index()) + ":" + std::to_string(static_cast<int>(id.EntityType()));
}

// Nine significant digits hide differences in the last bits: 0.1 + 0.2 and 0.3 both print 0.3. The
// longest result of this format is far below 64 characters, so nothing is cut off.
std::string Num(double v)
{
	char buffer[64];
	std::snprintf(buffer, sizeof buffer, "%.9g", v);
	return buffer;
}

std::string Colour(const CVornicColor& c)
{
	return Num(c.R()) + "," + Num(c.G()) + "," + Num(c.B()) + "," + Num(c.A());
}

std::string Texture(const CVornicTexture& t)
{
	return "[" + t.Filename().toStdString() + " " + Num(t.Angle()) + " " + Num(t.UScale()) + " " + Num(t.VScale()) + " " + Num(t.UOffset()) +
		" " + Num(t.VOffset()) + "]";
}

// Walks the sixteen values row by row: k = 6 reads M(1, 2). Each number brings its own leading
// space, which is why callers write a label such as " at" without a space after it.
std::string Matrix(const CVornicMatrix& m)
{
	std::string out;
	for (int k = 0; k < 16; ++k)
		out += " " + Num(m.M(k / 4, k % 4));
	return out;
}

std::string Vertex(const CVornic3DVertex& v)
{
	return Num(v.X()) + "," + Num(v.Y()) + "," + Num(v.Z());
}

// Every stored value of a material description (the switches are not stored).
std::string Description(CVornicBasicMaterial* material)
{
	std::ostringstream out;
	out << " type " << material->MaterialType().toStdString();
	// The cast yields null for a kind that is not built on the common model, and such a material
	// is described by its type name alone.
	auto* c = dynamic_cast<CVornicCommonBasicMaterial*>(material);
	if (c == nullptr)
		return out.str();
	out << " colours " << Colour(c->Color()) << " " << Colour(c->EdgeColor()) << " " << Colour(c->Ambient()) << " " << Colour(c->Specular())
		<< " " << Colour(c->Emission()) << " kinds";
	// Starts at kind 1 and stops before kScalarKinds. Kinds 19 and 20 hold three values each, so
	// the next loop writes those in turn, component by component.
	for (int kind = 1; kind < CVornicCommonBasicMaterial::kScalarKinds; ++kind)
		out << " " << Num(c->Parameter(kind));
	for (int i = 0; i < 3; ++i)
		out << " " << Num(c->Kind19()[i]) << " " << Num(c->Kind20()[i]);
	out << " physics " << Num(c->Density()) << " " << Num(c->Restitution()) << " " << Num(c->StaticFriction()) << " flags "
		<< c->LightDepthCap() << c->ArchivedFlagA() << c->ArchivedFlagB() << " slots";
	// Slots count from 1, and 15 is included. BuildLookScene fills the same range, so a slot lost
	// or swapped by a save shows up in the text.
	for (int slot = 1; slot <= 15; ++slot)
		out << " " << Texture(*c->Slot(slot));
	const auto& e = c->EmulationCopy();
	out << " emulation " << Colour(e.color) << " " << Num(e.alpha) << " " << Colour(e.ambient) << " " << Num(e.reflectivity) << " "
		<< Texture(e.reflectionMap) << " " << Num(e.metalness) << " " << Num(e.roughness);
	// The shader texts and pass belong to the general material. A TestGlassMaterial ends its
	// description with the emulation values, so its own two members have to be checked apart from
	// the dump.
	if (auto* g = dynamic_cast<CVornicBasicGeneralMaterial*>(material))
		out << " shader " << g->ShaderHolder().VertexShader().toStdString() << "|" << g->ShaderHolder().PixelShader().toStdString() << "|"
			<< g->ShaderHolder().Pass();
	return out.str();
}

// Cameras, lights, light sources and decals of the document, from index 1 on.
std::string DumpScene(CVornicDocument* d)
{
	// Index 0 of a table holds no entity to dump, yet it is counted in the table size: a table
	// with two cameras has size 3. An empty slot gives a null entity, the cast of null stays null,
	// and the slot is left out without a trace in the text.
	std::ostringstream out;
	for (unsigned int i = 1; i < d->TableSize(eEntityType_CAMERA); ++i)
		if (auto* c = dynamic_cast<CVornicCamera*>(d->EntityAt(eEntityType_CAMERA, i)))
		{
			const CVornicProjectionMatrix p = c->ProjectionMatrix();
			out << "camera " << Id(c->ID()) << " " << c->Name().toStdString() << " at" << Matrix(c->LocalToWorldMatrix(true)) << " target "
				<< Num(c->DistanceFromTarget()) << " lens " << p.CameraType() << " " << Num(p.ParallelCameraWindow().Left()) << " " << Num(p.ParallelCameraWindow().Right()) << " "
				<< Num(p.ParallelCameraWindow().Top()) << " " << Num(p.ParallelCameraWindow().Bottom()) << " " << Num(p.AspectRatio()) << " " << Num(p.FOV()) << " dof "
				<< c->DOFEnabled() << " " << Num(c->DOFDistance()) << " " << Num(c->DOFFieldStop()) << " vr " << c->IsVRCamera();
			// The panorama data is optional. Its text appears only when the camera has some, so
			// losing it in a save changes the line.
			if (CVornicPtr<CVornic360ImageData> data = c->Get360Data(); data.get() != nullptr)
				out << " 360 " << Texture(data->Get360Image()) << Texture(data->Get360MaskImage()) << data->IsValidMask();
			out << "\n";
		}
	for (unsigned int i = 1; i < d->TableSize(eEntityType_LIGHT); ++i)
		if (auto* l = dynamic_cast<CVornicLight*>(d->EntityAt(eEntityType_LIGHT, i)))
		{
			CVornicBasicLight* b = l->BasicLight();
			// The power is asked for with eLightConverter_NONE, while BuildLookScene sets it with
			// eLightConverter_3. The number printed therefore need not be the one that was set; it
			// only has to be the same before and after a save.
			out << "light " << Id(l->ID()) << " " << l->Name().toStdString() << " " << l->LightType().toStdString() << " sources "
				<< l->NumberOfLightSourcesReferencingThisLight() << " colour " << Colour(b->LightColor()) << " power "
				<< Num(b->LightPower(eLightConverter_NONE)) << " att " << Num(b->ConstantAttenuation()) << " " << Num(b->LinearAttenuation()) << " "
				<< Num(b->QuadraticAttenuation()) << " shadows " << b->CastShadows() << " box " << Vertex(b->BoundingBox().Min()) << " "
				<< Vertex(b->BoundingBox().Max());
			if (auto* area = dynamic_cast<CVornicBasicAreaLight*>(b))
				out << " portal " << area->IsPortal();
			out << "\n";
		}
	// The light is named by its ID, or by "-" when the source has none. A source that came back
	// tied to another light would print a different index.
	for (unsigned int i = 1; i < d->TableSize(eEntityType_LIGHT_SOURCE); ++i)
		if (auto* s = dynamic_cast<CVornicLightSource*>(d->EntityAt(eEntityType_LIGHT_SOURCE, i)))
			out << "source " << Id(s->ID()) << " " << s->Name().toStdString() << " light " << (s->Light() ? Id(s->Light()->ID()) : "-") << "\n";
	for (unsigned int i = 1; i < d->TableSize(eEntityType_DECAL); ++i)
		if (auto* k = dynamic_cast<CVornicDecal*>(d->EntityAt(eEntityType_DECAL, i)))
		{
			// Only the number of objects using the decal goes into the text, not which ones they
			// are.
			std::vector<CVornic3DObject*> users;
			k->List3DObjectsReferencingThisDecal(users);
			out << "decal " << Id(k->ID()) << " " << Texture(k->Texture()) << Texture(k->MaskTexture()) << " aspect " << Num(k->AspectRatio())
				<< " at" << Matrix(k->LocalTransform()) << " up " << Vertex(k->UpVector()) << " right " << Vertex(k->RightVector()) << " users "
				<< users.size() << " reference " << (k->ReferenceObject().Entity() ? Id(k->ReferenceObject()) : "-") << " matrix"
				<< Matrix(k->ReferenceMatrix()) << "\n";
		}
	return out.str();
}

// Everything the document holds that a save must keep, with entity IDs written without their
// document UUIDs.
std::string Dump(CVornicDocument* d)
{
	// Collects one text for the whole document, table by table in a fixed order, so that a failed
	// comparison points at the entity that changed.
	std::ostringstream out;
	// Entities marked as deleted that still sit in their table are written with a mark and not
	// skipped, so a save that drops the mark or the entity is noticed.
	auto entity = [&](CVornicEntity* e) {
		out << Id(e->ID()) << " " << e->Name().toStdString() << (e->IsDeleted() ? " deleted" : "") << "\n";
	};
	for (unsigned int i = 1; i < d->TableSize(eEntityType_MATERIAL); ++i)
		if (auto* m = dynamic_cast<CVornicMaterial*>(d->EntityAt(eEntityType_MATERIAL, i)))
		{
			entity(m);
			// Green is not written here; Description writes all four components of the basic
			// material's colour.
			out << " colour " << Num(m->DiffuseColor().R()) << "," << Num(m->DiffuseColor().B()) << " users "
				<< m->NumberOfObjectsReferencingThisMaterial(false, false) << " hidden " << m->IsHidden() << Description(m->BasicMaterial())
				<< "\n";
		}
	// Shape objects live in a table of their own with their own indices, so the box and the cube
	// of BuildScene both have index 1. The ID text stays distinct because it includes the type.
	for (enumEntityType type : {eEntityType_OBJECT, eEntityType_BASIC_SHAPE_OBJECT})
		for (unsigned int i = 1; i < d->TableSize(type); ++i)
			if (auto* o = dynamic_cast<CVornic3DObject*>(d->EntityAt(type, i)))
			{
				entity(o);
				out << " geometry " << (o->Geometry() ? Id(o->Geometry()->ID()) : "-") << " material "
					<< (o->Material() ? Id(o->Material()->ID()) : "-") << " texture "
					<< (o->TextureCoordinatesTable() ? Id(o->TextureCoordinatesTable()->ID()) : "-") << " 2d "
					<< (o->Get2DGeometry() ? Id(o->Get2DGeometry()->ID()) : "-") << " flags " << o->IsPortal() << o->IsBillboard()
					<< o->HasObjectBeenProcessedForEdgeGeneration() << o->AreEdgesHidden() << "\n";
				// A local transform is optional, and an object without one gets no line. An object
				// that gains or loses its transform in a save therefore differs.
				if (CVornicTransform* t = o->LocalTransform())
				{
					out << " local";
					for (int k = 0; k < 16; ++k)
						out << " " << Num(t->Matrix().M(k / 4, k % 4));
					out << "\n";
				}
				// An object of a shape table may have lost its shape, as the torus does when
				// written at version 12524; it then has no shape line. The torus is the one shape
				// with a parameter in the dump, so the box's sizes need a check of their own.
				if (auto* s = dynamic_cast<CVornicBasicShapeObject*>(o); s && s->BasicShape())
				{
					out << " shape " << CVornicArchivableFactory::GetInstance()->TypeOf(s->BasicShape()).toStdString();
					if (auto* torus = dynamic_cast<CVornicBasicShapeTorus*>(s->BasicShape()))
						out << " ratio " << Num(torus->TubeRadiusRatio());
					out << "\n";
				}
			}
	for (unsigned int i = 1; i < d->TableSize(eEntityType_GEOMETRY); ++i)
		if (auto* g = dynamic_cast<CVornicGeometry*>(d->EntityAt(eEntityType_GEOMETRY, i)))
		{
			entity(g);
			out << " tables " << (g->VerticiesTable() ? Id(g->VerticiesTable()->ID()) : "-") << " "
				<< (g->VerticiesNormalsTable() ? Id(g->VerticiesNormalsTable()->ID()) : "-") << " "
				<< (g->PolygonsTable() ? Id(g->PolygonsTable()->ID()) : "-") << " "
				<< (g->PolyLinesTable() ? Id(g->PolyLinesTable()->ID()) : "-") << " objects " << g->ObjectsReferencingThisGeometry().size()
				<< "\n";
		}
	// Both tables are read through their shared base class, so one loop serves vertices and
	// normals.
	for (enumEntityType type : {eEntityType_VERTICES_TABLE, eEntityType_VERTICES_NORMALS_TABLE})
		for (unsigned int i = 1; i < d->TableSize(type); ++i)
			if (auto* t = dynamic_cast<CVornic3DVectorsTable*>(d->EntityAt(type, i)))
			{
				entity(t);
				// The count, the first entry and a weighted sum stand for the values.
				double sum = 0.0;
				// The weights make order and axis count. Entries (1,0,0) and (0,1,0) give 1*1 +
				// 2*2 = 5, and swapped they give 1*2 + 2*1 = 4. The sum is printed with nine
				// digits, so a tiny change in a very large table can vanish.
				for (unsigned long k = 0; k < t->Size(); ++k)
					sum += (k + 1) * (t->At(k)->X() + 2 * t->At(k)->Y() + 3 * t->At(k)->Z());
				out << " " << t->Size() << " geometries " << t->NumberOfGeometriesReferencingThisTable() << " first "
					<< (t->Size() ? Num(t->At(0)->X()) + "," + Num(t->At(0)->Y()) + "," + Num(t->At(0)->Z()) : "-") << " sum " << Num(sum)
					<< "\n";
			}
	for (unsigned int i = 1; i < d->TableSize(eEntityType_POLYGONS_TABLE); ++i)
		if (auto* t = dynamic_cast<CVornicPolygonsTable*>(d->EntityAt(eEntityType_POLYGONS_TABLE, i)))
		{
			entity(t);
			// Weighted by polygon and corner, so the corner order counts too: a first triangle
			// 0,1,2 gives 0 + 2 + 6 = 8, while the same triangle started at its second corner,
			// 1,2,0, gives 1 + 4 + 0 = 5. The sum is unsigned, so an overflow wraps the same way
			// on both sides.
			unsigned long long sum = 0;
			for (unsigned int k = 0; k < t->Size(); ++k)
				for (unsigned int c = 0; c < t->At(k)->NumberOfCorners(); ++c)
					sum += (k + 1ull) * (c + 1ull) * t->At(k)->VertexIndex(c);
			out << " " << t->Size() << " polygons sum " << sum << "\n";
		}
	// Texture coordinates are represented by their count alone; a changed value would not alter
	// this text.
	for (unsigned int i = 1; i < d->TableSize(eEntityType_TEXTURE_COORDINATES_TABLE); ++i)
		if (auto* t = dynamic_cast<CVornicTextureCoordinatesTable*>(d->EntityAt(eEntityType_TEXTURE_COORDINATES_TABLE, i)))
		{
			entity(t);
			out << " " << t->Size() << " objects " << t->ObjectsReferencingThisTable().size() << "\n";
		}
	for (unsigned int i = 1; i < d->TableSize(eEntityType_GEOMETRY2D); ++i)
		if (auto* g = dynamic_cast<CVornic2DGeometry*>(d->EntityAt(eEntityType_GEOMETRY2D, i)))
		{
			entity(g);
			// The cast is null when the entity holds no loops, and the line then reports zero
			// loops and zero points.
			auto* loops = dynamic_cast<CVornicLoops*>(g->GetBasic2DGeometry());
			std::vector<CVornicLoop*> list;
			if (loops != nullptr)
				loops->LoopsTable(list);
			out << " loops " << list.size() << " points " << (loops ? loops->VerticiesTable()->Size() : 0) << " objects "
				<< g->ObjectsReferencingThis2DGeometry().size() << "\n";
		}
	for (unsigned int i = 1; i < d->TableSize(eEntityType_POLYLINES_TABLE); ++i)
		if (auto* t = dynamic_cast<CVornicPolyLinesTable*>(d->EntityAt(eEntityType_POLYLINES_TABLE, i)))
		{
			entity(t);
			out << " lines " << t->Size() << "\n";
		}
	out << DumpScene(d);
	return out.str();
}

// A material kind of its own: the common model with one further value, known only while the flag
// is set, so that one build can both write it and read it as an unknown kind.
bool g_glassKnown = true;

// Both members start at values that BuildLookScene replaces, 0.01 and an empty label, so a read
// that skipped them would leave the defaults and be noticed.
class TestGlassMaterial : public CVornicCommonBasicMaterial
{
public:
	// This name has to equal the one CreateGlass compares against. If the two differed, the
	// material would no longer be created as its own kind on reading.
	CVornicString MaterialType() const override { return CVornicString(L"TestGlassMaterial"); }
	CVornicBasicMaterial* CreateCopy() const override { return new TestGlassMaterial(*this); }
	// Serves reading and writing alike, so the order here is the order in the file: the common
	// part, then the thickness, then the label. The chain stops at the first failure and reports
	// it.
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override
	{
		return CVornicCommonBasicMaterial::ArchiveReadWrite(archive) && archive.ReadWrite(m_thickness) && archive.ReadWrite(m_label);
	}
	double m_thickness = 0.01;
	CVornicString m_label;
};

// Answers null for every other name, and for its own name too while the flag is off. The caller
// owns the choice of what to do then; the round-trip test shows that a general material takes the
// place of the unknown kind.
CVornicBasicMaterial* CreateGlass(CVornicString& name)
{
	return g_glassKnown && name == CVornicString(L"TestGlassMaterial") ? new TestGlassMaterial() : nullptr;
}

// Holds what a test needs and cleans up after it. A document created outside BuildScene and Load
// must be pushed into m_documents by the test, or TearDown will not destroy it.
class SimArchive : public ::testing::Test
{
protected:
	void SetUp() override
	{
		registerCoreArchivable();
		// The process id keeps test programs that run side by side apart. Tests of one process
		// share the name, so each relies on the previous TearDown having removed the directory;
		// FailedSaveKeepsTheOldFile counts the files in it.
		m_dir = fs::temp_directory_path() / ("vornic-sim-" + std::to_string(::getpid()));
		fs::create_directories(m_dir);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		// The active document may be one of those destroyed here, so the container is told
		// afterwards that it has none. The next test then starts without an active document.
		for (CVornicDocument* d : m_documents)
			container->DestroyDocument(d);
		container->SetActiveDocument(nullptr);
		fs::remove_all(m_dir);
	}

	std::string Path(const char* name) const { return (m_dir / name).string(); }

	// The order of creation fixes the indices that the tests look up: materials Red 1 and blue 2,
	// shape objects box 1 and torus 2, plain objects cube 1 and drawing 2. Inserting an entity in
	// between shifts them.
	CVornicDocument* BuildScene()
	{
		CVornicDocument* d = CVornicDocument::Create(true);
		m_documents.push_back(d);
		CVornicMaterial* red = CVornicMaterial::Create(d);
		red->SetName(CVornicString(L"Red"));
		red->BasicMaterialAsGeneralMaterial()->SetColor(CVornicColor(1, 0, 0, 1), true);
		CVornicMaterial* blue = CVornicMaterial::Create(d);
		blue->BasicMaterialAsGeneralMaterial()->SetColor(CVornicColor(0, 0, 1, 1), true);

		auto* box = CVornicBasicShapeObject::Create(eShapeType_BOX, d);
		box->BasicShape()->Generate();
		// The three sizes differ so that a swap shows. The middle one, 5, is what the round-trip
		// test expects from Depth().
		static_cast<CVornicBasicShapeBox*>(box->BasicShape())->SetParameters({1, 2, 3}, 4, 5, 6);
		box->SetMaterial(red);
		auto* torus = CVornicBasicShapeObject::Create(eShapeType_TORUS, d);
		torus->BasicShape()->Generate();
		static_cast<CVornicBasicShapeTorus*>(torus->BasicShape())->SetParameters({0, 0, 0}, 2, 0.5);
		torus->SetMaterial(blue);
		torus->SetIsBillboard(true);

		CVornic3DObject* cube = CVornic3DObject::Create(d);
		cube->SetGeometry(CVornicGeometry::CreateBox(d));
		cube->SetMaterial(red);
		// The accented letter takes a name beyond ASCII through the file.
		cube->SetName(CVornicString(L"Cube \u00e9"));

		// A 2D geometry of one square loop, shown by an object with a polyline geometry.
		CVornic2DGeometry* outline = CVornic2DGeometry::Create(d);
		auto* loops = new CVornicLoops(true);
		for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}})
			loops->VerticiesTable()->PushBack(new CVornic3DVertex(x, y, 0));
		auto* loop = new CVornicLoop();
		// Joins each point to the next, and the remainder closes the square: the edges are 0-1,
		// 1-2, 2-3 and, for k = 3, 3-0.
		for (int k = 0; k < 4; ++k)
		{
			CVornicEdge* edge = loop->AddEdge();
			edge->AddPoint(k);
			edge->AddPoint((k + 1) % 4);
		}
		loops->SetLoopsTable({loop});
		outline->SetBasic2DGeometry(loops);
		CVornic3DObject* drawing = CVornic3DObject::Create(d);
		drawing->Set2DGeometry(outline);
		// This geometry has vertices and one line between them but neither normals nor polygons,
		// so its missing tables must come back as missing.
		CVornicGeometry* lines = CVornicGeometry::Create(d);
		lines->SetVerticiesTable(CVornicVerticiesTable::Create(d, true));
		lines->VerticiesTable()->PushBack(0, 0, 0);
		lines->VerticiesTable()->PushBack(1, 1, 1);
		lines->SetPolyLinesTable(CVornicPolyLinesTable::Create(d));
		lines->PolyLinesTable()->PushBackLine(0, 1);
		drawing->SetGeometry(lines);
		drawing->SetMaterial(blue);
		return d;
	}

	// Every material kind, textures, a decal, cameras, lights of every kind and their sources.
	CVornicDocument* BuildLookScene()
	{
		// Builds on the plain scene, so the painted material gets index 3 and the glass one index
		// 4. Tests fetch both by these numbers.
		CVornicDocument* d = BuildScene();
		CVornicMaterial* general = CVornicMaterial::Create(d);
		general->SetName(CVornicString(L"Painted"));
		auto* g = general->BasicMaterialAsGeneralMaterial();
		g->SetColor(CVornicColor(0.2, 0.4, 0.6, 0.8), true);
		g->SetSpecular(CVornicColor(0.9, 0.8, 0.7, 1), true);
		g->SetEmission(CVornicColor(0.1, 0, 0, 1), false);
		g->SetAmbient(CVornicColor(0.3, 0.3, 0.2, 1), true);
		g->SetEdgeColor(CVornicColor(0, 1, 0, 1));
		// Gives each listed kind a value of its own, so mixed-up kinds cannot cancel out. Kind 15,
		// for example, gets 0.05 * 15 + 0.001 = 0.751, the reflectivity that the test of older
		// versions expects.
		for (int kind : {1, 2, 3, 4, 5, 6, 8, 10, 13, 14, 15, 16, 17, 18, 21, 23, 24, 25, 27, 28, 29, 31, 32, 33, 34, 36, 38})
			g->SetParameter(kind, 0.05 * kind + 0.001);
		// The appearance as the general interface sets it, which is what a read restores.
		auto& emulation = g->EmulationCopyReference();
		// These copies have to follow the parameter loop, since they take over the values it has
		// just set. Without them the dump made before saving could differ from the one made after
		// reading.
		emulation.alpha = g->Alpha();
		emulation.reflectivity = g->Reflectivity();
		emulation.metalness = g->Parameter(CVornicCommonBasicMaterial::eMetalness);
		emulation.roughness = g->Parameter(CVornicCommonBasicMaterial::eRoughness);
		g->SetDensity(7800);
		g->SetRestitution(0.1);
		g->SetStaticFriction(0.7);
		g->SetLightDepthCap(true);
		g->SetArchivedFlags(true, false);
		g->SetEnabled(eTextureType_NORMAL, true);
		g->SetEnabled(eTextureType_ROUGHNESS, true);
		// File name, angle, scale and offset all depend on the slot number, so two swapped slots
		// differ in the dump. Slot 12 is the reflection map that the test of older versions looks
		// for by its name, maps/slot12.png.
		for (int slot = 1; slot <= 15; ++slot)
		{
			CVornicTexture texture(CVornicString(("maps/slot" + std::to_string(slot) + ".png").c_str()));
			texture.SetAngle(0.1 * slot);
			texture.SetScale(1 + slot, 2 + slot);
			texture.SetOffset(0.01 * slot, -0.02 * slot);
			g->SetTexture(texture, static_cast<enumTextureType>(slot));
		}
		g->ShaderHolder().SetVertexShader(CVornicString(L"void main() {}"));
		g->ShaderHolder().SetPass(2);
		general->MarkAsHidden(true);

		CVornicMaterial* glass = CVornicMaterial::Create(d);
		auto* kind = new TestGlassMaterial();
		// Deliberately above what the general material reports later: when the glass kind is
		// unknown to the reader, this 12.5 comes back as 10.
		kind->SetParameter(CVornicCommonBasicMaterial::eIndexOfRefraction, 12.5);
		kind->SetColor(CVornicColor(0.5, 0.5, 0.9, 0.3), true);
		kind->m_thickness = 0.004;
		kind->m_label = CVornicString(L"float glass");
		glass->LoadBasicMaterial(kind, false);
		// The separate object is gone from here on, so the scene must be read through the material
		// and not through this pointer.
		CVornicBasicMaterial::Destroy(kind);
		glass->SetName(CVornicString(L"Glass"));

		// Takes the cube of BuildScene by its index and replaces its red material with the glass
		// one. The box still uses red.
		auto* cube = dynamic_cast<CVornic3DObject*>(d->EntityAt(eEntityType_OBJECT, 1));
		cube->SetMaterial(glass);
		CVornicDecal* decal = CVornicDecal::Create(d);
		decal->SetTexture(CVornicTexture(CVornicString(L"decals\\logo.png")));
		decal->SetMaskTexture(CVornicTexture(CVornicString(L"decals/mask.png")));
		decal->SetAspectRatio(2.5);
		decal->SetLocalTransform(CVornicMatrix::CreateTranslation(1, 2, 3));
		decal->SetProjectionPlane(CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 0, 1));
		cube->SetLocalMatrix(CVornicMatrix::CreateScalling(2, 2, 2));
		decal->Add3DObjectToObjectsReferencingThisTable(cube);

		CVornicCamera* camera = CVornicCamera::Create(d);
		camera->SetName(CVornicString(L"Overview"));
		CVornicBasicCamera look;
		look.SetLookAtAndPositionFromLookAtTarget(CVornic3DVertex(0, 0, 0), CVornic3DVertex(10, -10, 5), true);
		look.SetFOV(60);
		look.SetAspectRatio(16.0 / 9.0);
		look.SetDOF(true, 12, 2.8);
		camera->LoadBasicCamera(look, true);
		camera->ConvertPerspectiveToParallel();
		camera->SetVRCameraFlag(true);
		CVornicPtr<CVornic360ImageData> panorama(new CVornic360ImageData());
		panorama->Set360Image(CVornicTexture(CVornicString(L"pano.jpg")));
		panorama->Set360MaskImage(CVornicTexture(CVornicString(L"pano-mask.png")));
		camera->Set360Data(panorama);

		// Counts the lights from 0 and varies their values: powers 100 to 103, linear attenuation
		// 0 to 0.75, shadows on, off, on, off. In the light table the same lights have indices 1
		// to 4.
		int index = 0;
		for (const wchar_t* type : {L"CVornicBasicSpotLight", L"CVornicBasicDirectionalLight", L"CVornicBasicSunLight", L"CVornicBasicAreaLight"})
		{
			CVornicLight* light = CVornicLight::Create(d, CVornicString(type));
			CVornicBasicLight* b = light->BasicLight();
			b->SetLightColor(CVornicColor(1, 0.5 + 0.1 * index, 0.2, 1));
			b->SetLightPower(100 + index, eLightConverter_3);
			b->SetConstantAttenuation(0.5);
			b->SetLinearAttenuation(0.25 * index);
			b->SetCastShadows(index % 2 == 0);
			b->SetBoundingBox(CVornicBoundingBox(CVornic3DVertex(-index, -1, -1), CVornic3DVertex(index, 1, 1)));
			if (auto* spot = dynamic_cast<CVornicBasicSpotLight*>(b))
				spot->SetBlend(0.8);
			if (auto* area = dynamic_cast<CVornicBasicAreaLight*>(b))
				area->SetIsPortal(true);
			CVornicLightSource* source = CVornicLightSource::Create(d, true);
			source->SetLight(light);
			// The increment sits in the last use of the loop body, because the lines above still
			// need the old number.
			source->SetName(CVornicString(("Lamp " + std::to_string(index++)).c_str()));
		}
		return d;
	}

	// Makes the document active, since the container writes from its active document. The outcome
	// is kept in ok so that the preparation is undone after a failed write as well. Finish is
	// reached only when the writing succeeded.
	bool Save(CVornicDocument* d, const std::string& path)
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		container->SetActiveDocument(d);
		container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
		CVornicWriteArchive archive{CVornicString(path.c_str())};
		const bool ok = container->WriteIntoArchive(&archive) && archive.Finish();
		container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
		return ok;
	}

	// Success is judged by the active document: a read that reports success but leaves the same
	// one active counts as a failure and gives null. A loaded document becomes the active one and
	// is handed to TearDown for destruction.
	CVornicDocument* Load(const std::string& path)
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		CVornicDocument* before = container->ActiveDocument();
		CVornicReadArchive archive{CVornicString(path.c_str())};
		if (!container->ReadFromArchive(&archive))
			return nullptr;
		CVornicDocument* loaded = container->ActiveDocument();
		if (loaded == before)
			return nullptr;
		m_documents.push_back(loaded);
		return loaded;
	}

	// A file that cannot be opened gives an empty vector, the same as an empty file.
	static std::vector<char> Bytes(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		return std::vector<char>(std::istreambuf_iterator<char>(in), {});
	}

	fs::path m_dir;
	std::vector<CVornicDocument*> m_documents;
};

TEST_F(SimArchive, RoundTripKeepsEverySceneElement)
{
	CVornicDocument* original = BuildScene();
	// Taken before the save, because the preparation for writing may compact the tables of the
	// document being saved.
	const std::string before = Dump(original);
	ASSERT_TRUE(Save(original, Path("a.sim")));
	CVornicDocument* loaded = Load(Path("a.sim"));
	ASSERT_NE(loaded, nullptr);
	// Reading gives the document a new UUID, so the original and its copy can be open together.
	EXPECT_NE(loaded->UUID(), original->UUID());
	EXPECT_EQ(Dump(loaded), before);
	// Shapes come back attached and still report their parameters.
	auto* box = dynamic_cast<CVornicBasicShapeObject*>(loaded->EntityAt(eEntityType_BASIC_SHAPE_OBJECT, 1));
	ASSERT_NE(box, nullptr);
	auto* shape = dynamic_cast<CVornicBasicShapeBox*>(box->BasicShape());
	ASSERT_NE(shape, nullptr);
	EXPECT_NEAR(shape->Depth(), 5, 1e-12);
	// The loaded IDs point into the loaded document.
	EXPECT_EQ(box->Material()->Document(), loaded);

	// Saving the loaded document gives the same dump again, and the same bytes apart from UUIDs.
	ASSERT_TRUE(Save(loaded, Path("b.sim")));
	CVornicDocument* again = Load(Path("b.sim"));
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(Dump(again), before);
	// Only the lengths are compared. The two files hold different UUIDs, but those are stored as
	// text of equal length, so a longer or shorter file means that something else was added or
	// lost.
	EXPECT_EQ(Bytes(Path("a.sim")).size(), Bytes(Path("b.sim")).size());
}

TEST_F(SimArchive, RoundTripKeepsMaterialsTexturesDecalsCamerasAndLights)
{
	// The creation function stays registered for the rest of the process, so the static flag keeps
	// a repeated run of this test from registering it twice.
	static bool registered = false;
	if (!registered)
		CVornicBasicMaterial::RegisterBasicMaterialCreationFunction(&CreateGlass);
	registered = true;
	g_glassKnown = true;
	CVornicDocument* original = BuildLookScene();
	const std::string before = Dump(original);
	// Guards the comparison below: if the scene lacked these kinds, both dumps could agree without
	// having tested them.
	ASSERT_NE(before.find("TestGlassMaterial"), std::string::npos);
	ASSERT_NE(before.find("CVornicBasicSunLight"), std::string::npos);
	ASSERT_TRUE(Save(original, Path("look.sim")));
	CVornicDocument* loaded = Load(Path("look.sim"));
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(Dump(loaded), before);
	// The dump does not contain the thickness and the label, so they are compared on the object
	// itself. The thickness must match exactly, which shows it was stored without loss.
	auto* glass = dynamic_cast<TestGlassMaterial*>(
		static_cast<CVornicMaterial*>(loaded->EntityAt(eEntityType_MATERIAL, 4))->BasicMaterial());
	ASSERT_NE(glass, nullptr);
	EXPECT_EQ(glass->m_thickness, 0.004);
	EXPECT_EQ(glass->m_label, CVornicString(L"float glass"));
	// The file names the active camera; the light sources find their lights again.
	EXPECT_EQ(loaded->ActiveCamera(), loaded->EntityAt(eEntityType_CAMERA, 1));
	auto* light = dynamic_cast<CVornicLight*>(loaded->EntityAt(eEntityType_LIGHT, 1));
	ASSERT_NE(light, nullptr);
	std::vector<CVornicLightSource*> sources;
	light->GetLightSourcesReferencingThisLight(sources);
	ASSERT_EQ(sources.size(), 1u);
	EXPECT_EQ(sources[0]->Document(), loaded);

	// A build that does not know the kind keeps its general approximation and reads on.
	g_glassKnown = false;
	// The flag goes back up right after the load, ahead of the assertions, so a failing one cannot
	// leave the kind unknown for later tests.
	CVornicDocument* stranger = Load(Path("look.sim"));
	g_glassKnown = true;
	ASSERT_NE(stranger, nullptr);
	auto* approximated = static_cast<CVornicMaterial*>(stranger->EntityAt(eEntityType_MATERIAL, 4));
	ASSERT_TRUE(approximated->IsVornicGeneralMaterial());
	auto* general = approximated->BasicMaterialAsGeneralMaterial();
	EXPECT_EQ(general->Parameter(CVornicCommonBasicMaterial::eIndexOfRefraction), 10.0);
	EXPECT_EQ(general->Color(), CVornicColor(0.5, 0.5, 0.9, 0.3));
	// Only the scene part is compared, as the material's type and parameters are expected to
	// differ.
	EXPECT_EQ(DumpScene(stranger), DumpScene(original));
}

TEST_F(SimArchive, OlderVersionsLeaveLaterMaterialAndLightFieldsAtTheirDefaults)
{
	CVornicDocument* original = BuildLookScene();
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(original);
	// The same version has to go to the preparation, the archive and the undo below, since the
	// archive would otherwise write at its own default. The inner block closes the archive before
	// the file is read.
	container->PrepareToWriteIntoArchive(11000);
	{
		CVornicWriteArchive archive{CVornicString(Path("old.sim").c_str())};
		archive.SetVersion(11000);
		ASSERT_TRUE(container->WriteIntoArchive(&archive));
		ASSERT_TRUE(archive.Finish());
	}
	container->PrepareToWriteIntoArchiveUndo(11000);
	CVornicDocument* loaded = Load(Path("old.sim"));
	ASSERT_NE(loaded, nullptr);
	auto* painted = static_cast<CVornicMaterial*>(loaded->EntityAt(eEntityType_MATERIAL, 3))->BasicMaterialAsGeneralMaterial();
	ASSERT_NE(painted, nullptr);
	// The colour and the physics values are older than the parameters of the later kinds.
	EXPECT_EQ(painted->Color(), CVornicColor(0.2, 0.4, 0.6, 0.8));
	EXPECT_EQ(painted->Density(), 7800);
	// The default and not a leftover: values set by the loop in BuildLookScene end in .001 or .051
	// steps, so none of them is 0.5.
	EXPECT_EQ(painted->Parameter(CVornicCommonBasicMaterial::eRoughness), 0.5);
	EXPECT_FALSE(painted->LightDepthCap());
	// The reflection map and reflectivity come from the older places of the general material.
	EXPECT_EQ(painted->Slot(eTextureType_REFLECTION)->Filename(), CVornicString(L"maps/slot12.png"));
	EXPECT_EQ(painted->Reflectivity(), 0.751);
	EXPECT_EQ(painted->EmulationCopy().reflectivity, 0.751);
	// Lights before 11011 keep their shadow flag; cameras before 12006 lose the VR flag.
	auto* second = static_cast<CVornicLight*>(loaded->EntityAt(eEntityType_LIGHT, 2));
	// The second light was built with index 1 and hence with shadows off. Read from a file of
	// version 11000 it casts shadows.
	EXPECT_TRUE(second->BasicLight()->CastShadows());
	EXPECT_FALSE(static_cast<CVornicCamera*>(loaded->EntityAt(eEntityType_CAMERA, 1))->IsVRCamera());
}

TEST_F(SimArchive, DamagedFilesFailWithoutSideEffects)
{
	CVornicDocument* original = BuildLookScene();
	ASSERT_TRUE(Save(original, Path("good.sim")));
	const std::vector<char> good = Bytes(Path("good.sim"));
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	// One change to a sound file. The value selects the kind of change: -1 cuts the file at the
	// position, 0x100 inverts the byte there, and anything else is written over it.
	struct Mutation
	{
		const char* what;
		size_t at;
		int value; // -1: truncate at the position
	};
	// Version 13066 is stored as 0A 33 00 00, so 0x2B in the first byte makes it 13099, newer than
	// the reader accepts. The 0xFF case also overwrites the two bytes after its position; bytes 10
	// and 11 are the low half of the document count, which turns into 65535.
	std::vector<Mutation> mutations = {{"empty", 0, -1}, {"header only", 4, -1}, {"newer version", 0, 0x2B}, {"huge count", 9, 0xFF}};
	// The last cut removes a single byte. The file ends with a UUID text, so even that must fail
	// the read.
	for (size_t cut : {good.size() / 7, good.size() / 3, good.size() / 2, good.size() - 40, good.size() - 1})
		mutations.push_back({"truncated", cut, -1});
	// Flip bytes across the whole file: every read must end, successful or not, without a crash.
	for (size_t at = 5; at < good.size(); at += good.size() / 97 + 1)
		mutations.push_back({"flipped", at, 0x100});
	for (const Mutation& m : mutations)
	{
		std::vector<char> bytes = good;
		if (m.value < 0)
			bytes.resize(m.at);
		else if (m.value == 0x100)
			bytes[m.at] = static_cast<char>(~bytes[m.at]);
		else
		{
			bytes[m.at] = static_cast<char>(m.value);
			if (m.at + 1 < bytes.size() && m.value == 0xFF)
				bytes[m.at + 1] = static_cast<char>(0xFF), bytes[m.at + 2] = static_cast<char>(0xFF);
		}
		std::ofstream(Path("bad.sim"), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		// Set again for every change, because a flipped byte may leave the file readable, and the
		// read then makes its own document active.
		container->SetActiveDocument(original);
		CVornicReadArchive archive{CVornicString(Path("bad.sim").c_str())};
		const bool ok = container->ReadFromArchive(&archive);
		if (m.value != 0x100)
		{
			EXPECT_FALSE(ok) << m.what << " at " << m.at;
			// A failed read leaves the previous active document and no half-read document.
			EXPECT_EQ(container->ActiveDocument(), original) << m.what << " at " << m.at;
		}
		else if (ok)
			m_documents.push_back(container->ActiveDocument());
	}
	// The version is recorded by failed reads too. The last changes are flips behind the version
	// bytes, so the number is that of the sound file.
	EXPECT_EQ(container->VersionOfLastSimFileReadFromArchive(), 13066u);
}

// A document of one object on a geometry with the given vertices and triangles.
CVornicDocument* MeshDocument(int vertexCount, const std::vector<int>& corners)
{
	// Takes the corners in threes and ignores a rest of one or two. The indices are not compared
	// with the vertex count, which lets a test build a triangle that names a missing vertex. The
	// caller has to hand the document to m_documents.
	CVornicDocument* d = CVornicDocument::Create(true);
	CVornicGeometry* geometry = CVornicGeometry::Create(d);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(d, true);
	CVornicVerticiesNormalsTable* normals = CVornicVerticiesNormalsTable::Create(d, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(d);
	for (int i = 0; i < vertexCount; ++i)
	{
		vertices->PushBack(i, i * 2.0, 0);
		normals->PushBack(0, 0, 1);
	}
	for (size_t i = 0; i + 2 < corners.size(); i += 3)
		polygons->AddPolygon(corners[i], corners[i + 1], corners[i + 2]);
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	CVornic3DObject::Create(d)->SetGeometry(geometry);
	return d;
}

// Where the polygon block of the given raw size starts (its C): the sizes are followed by a zlib
// header of level 1.
size_t PolygonBlockAt(const std::vector<char>& bytes, uint32_t raw)
{
	// Looks for the first place where the raw size stands four bytes in and the bytes 78 01 follow
	// it. The bound keeps the whole ten-byte pattern inside the file. When nothing matches, the
	// result is the size of the file, which callers must test for.
	for (size_t at = 0; at + 10 <= bytes.size(); ++at)
		if (std::memcmp(bytes.data() + at + 4, &raw, 4) == 0 && static_cast<unsigned char>(bytes[at + 8]) == 0x78 &&
			static_cast<unsigned char>(bytes[at + 9]) == 0x01)
			return at;
	return bytes.size();
}

TEST_F(SimArchive, PolygonsNamingNoVertexOrClaimingMoreCornersThanTheyHoldFailTheRead)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* sound = MeshDocument(4, {0, 1, 2, 2, 1, 3});
	m_documents.push_back(sound);
	ASSERT_TRUE(Save(sound, Path("sound.sim")));
	ASSERT_NE(Load(Path("sound.sim")), nullptr);

	// A corner one past the vertex table.
	CVornicDocument* stray = MeshDocument(4, {0, 1, 2, 2, 1, 4});
	m_documents.push_back(stray);
	ASSERT_TRUE(Save(stray, Path("stray.sim")));

	// The sound file with its polygon block replaced by the stream of raw at a zlib level, stating
	// the given raw size, and its two corner counts by one face of the given count.
	const std::vector<char> bytes = Bytes(Path("sound.sim"));
	// Two triangles have six corners of four bytes each, 24 raw bytes. The four vertices take 48
	// at twelve bytes each, so their block is not mistaken for this one.
	const size_t at = PolygonBlockAt(bytes, 24);
	ASSERT_LT(at, bytes.size());
	uint32_t c = 0;
	std::memcpy(&c, bytes.data() + at, 4);
	// Writes a file in the order of the block: compressed size, stated raw size, stream, corner
	// counts. The assertion inside leaves only the lambda, and the missing file would then make
	// the load below return null.
	auto replaced = [&](const char* name, const std::vector<unsigned char>& raw, int level, uint32_t stated, uint32_t corners) {
		uLongf size = compressBound(static_cast<uLong>(raw.size()));
		std::vector<unsigned char> stream(size);
		ASSERT_EQ(compress2(stream.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level), Z_OK);
		const uint32_t header[3] = {static_cast<uint32_t>(size), stated, corners};
		std::vector<char> file(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
		file.insert(file.end(), reinterpret_cast<const char*>(header), reinterpret_cast<const char*>(header) + 8);
		file.insert(file.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
		file.insert(file.end(), reinterpret_cast<const char*>(header + 2), reinterpret_cast<const char*>(header + 3));
		// Continues behind the old block: 8 bytes for its two sizes, c for its stream and 8 for
		// its two corner counts. Everything around the block stays valid, so a refusal is due to
		// the block itself.
		file.insert(file.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + c + 8), bytes.end());
		std::ofstream(Path(name), std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
	};
	// The polygon block claims 536,870,911 corners in one face, in a stream that inflates to a
	// few megabytes: only the inflated bytes show the lie.
	std::vector<unsigned char> noise(600000 * 4);
	std::mt19937 random(7);
	for (unsigned char& b : noise)
		b = static_cast<unsigned char>(random());
	// The two lies agree with each other: 0x1FFFFFFF corners of four bytes are exactly 0x7FFFFFFC
	// raw bytes. Comparing the sizes with the count therefore finds nothing wrong.
	replaced("lying.sim", noise, 1, 0x7FFFFFFCu, 0x1FFFFFFFu);
	// A polygon block of zeros at zlib's best level, one face of all its corners: a stream that
	// inflates to every byte it states, about 1000 for each of its own, which no real file holds.
	const std::vector<unsigned char> zeros(12u << 20, 0);
	replaced("zeros.sim", zeros, 9, static_cast<uint32_t>(zeros.size()), static_cast<uint32_t>(zeros.size() / 4));

	for (const char* name : {"stray.sim", "lying.sim", "zeros.sim"})
	{
		container->SetActiveDocument(sound);
		// Reset directly before the load, so that building the files above does not count.
		VornicTest::ResetLargestAllocation();
		EXPECT_EQ(Load(Path(name)), nullptr) << name;
		// The limit of 8 MiB leaves room for reading the files themselves but is below the 12 MiB
		// of zeros and far below the 2 GiB that the other block claims, so one allocation of a
		// stated size breaks it.
		EXPECT_LT(VornicTest::LargestAllocation(), size_t {8} << 20) << name;
		EXPECT_EQ(container->ActiveDocument(), sound) << name;
	}
}

TEST_F(SimArchive, FailedSaveKeepsTheOldFile)
{
	CVornicDocument* original = BuildScene();
	ASSERT_TRUE(Save(original, Path("keep.sim")));
	const std::vector<char> before = Bytes(Path("keep.sim"));
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	// Not prepared for writing: the save fails and the file stays as it was, though the caller
	// only lets the archive go.
	{
		CVornicWriteArchive archive{CVornicString(Path("keep.sim").c_str())};
		EXPECT_FALSE(container->WriteIntoArchive(&archive));
	}
	EXPECT_EQ(Bytes(Path("keep.sim")), before);
	// The directory began empty and holds one saved file, so a count of 1 shows that the abandoned
	// archive left no second file behind.
	size_t files = 0;
	for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
		++files;
	EXPECT_EQ(files, 1u);
}

namespace
{
// Builds the bytes the archive primitives give: little-endian uints, one-byte bools, strings as a
// count of UTF-16 units (the text's units and a terminating 0; 0 for the empty string).
struct ExpectedBytes
{
	std::vector<char> bytes;
	// Lowest byte first: 13066, or 0x330A, becomes 0A 33 00 00. Returning the object lets the
	// calls be chained in file order.
	ExpectedBytes& U32(unsigned int v)
	{
		for (int i = 0; i < 4; ++i)
			bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
		return *this;
	}
	ExpectedBytes& Bool(bool v)
	{
		bytes.push_back(v ? 1 : 0);
		return *this;
	}
	// Each character becomes two bytes with a zero high byte, which holds for ASCII only. "ab"
	// gives the count 3, then 61 00 62 00 and the two zero bytes of the terminator. The empty
	// string is the count 0 alone, with no terminator.
	ExpectedBytes& Text(const std::string& ascii)
	{
		if (ascii.empty())
			return U32(0);
		U32(static_cast<unsigned int>(ascii.size() + 1));
		for (char c : ascii)
			bytes.insert(bytes.end(), {c, 0});
		bytes.insert(bytes.end(), {0, 0});
		return *this;
	}
	ExpectedBytes& UUID(const CVornicUUID& uuid) { return Text(static_cast<CVornicString>(uuid).toStdString()); }
	ExpectedBytes& DefaultID() { return U32(0).UUID(CVornicUUID()).U32(0); }
};
} // namespace

// The rows of the document body in file order: materials first, then the 30 entity tables, of
// which these ten are stored in the versioned form with their first version.
TEST_F(SimArchive, AnEmptyDocumentIsStoredRowByRowAtEachVersion)
{
	CVornicDocument* d = CVornicDocument::Create(true);
	m_documents.push_back(d);
	// Paired by position with the table indices below, so both lists must keep the same length and
	// order: the entry 10303, for example, belongs to table 24.
	const std::vector<unsigned int> versionedRows = {10000, 10000, 10000, 10200, 10219, 10303, 11000, 12500, 12521, 13003};
	// Index of each versioned row among the 30 tables (transform nodes are table 0).
	const std::vector<int> versionedAt = {2, 14, 21, 22, 23, 24, 25, 27, 28, 29};
	// The versions fall on different sides of the gates below: 10100 has none of the optional
	// fields, 13001 has the first header flag but not the string after it, and 13066 has
	// everything.
	for (unsigned int version : {13066u, 13053u, 13001u, 10241u, 10100u})
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		const std::string path = Path("layout.sim");
		{
			CVornicWriteArchive archive{CVornicString(path.c_str())};
			archive.SetVersion(version);
			ASSERT_TRUE(container->WriteStandAloneIntoArchive(d, &archive));
			ASSERT_TRUE(archive.Finish());
		}
		ExpectedBytes e;
		e.U32(version);
		if (version >= 13001)
			e.Bool(false);
		if (version >= 13002)
			e.Text("");
		if (version >= 10241)
			e.Bool(false);
		// One document follows, introduced by its UUID. Its body then starts with the same UUID
		// again and two default IDs.
		e.U32(1).UUID(d->UUID());
		e.UUID(d->UUID()).DefaultID().DefaultID();
		e.U32(1); // materials: only index 0, which is never stored
		for (int table = 0; table < 30; ++table)
		{
			const auto row = std::find(versionedAt.begin(), versionedAt.end(), table);
			// A versioned table that is younger than the file is written as a bare 0, while an
			// empty table that the version knows is written as 1 for its index 0. At version 10241
			// the zeros are tables 24, 25, 27, 28 and 29; at 13001 only table 29.
			const bool placeholder = row != versionedAt.end() && version < versionedRows[static_cast<size_t>(row - versionedAt.begin())];
			e.U32(placeholder ? 0 : 1);
		}
		for (int i = 0; i < 85; ++i)
			e.U32(0);
		e.U32(0); // no instances reference the document
		if (version >= 10216)
			e.Bool(false).U32(static_cast<unsigned int>(d->OriginalLengthUnit()));
		if (version >= 10260)
			e.U32(0); // no savable general entities
		if (version >= 12502)
			e.Bool(false);
		if (version >= 13053)
			e.U32(0); // no splat payloads
		// Closes the file with the UUID of the active document, which here is the one document
		// written.
		e.UUID(d->UUID());
		EXPECT_EQ(Bytes(path), e.bytes) << "version " << version;
	}
}

// Files of every header form are read: the document count follows the fields the version has.
TEST_F(SimArchive, HeaderFieldsFollowTheVersionAndNewerFilesAreRefused)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* before = container->ActiveDocument();
	// Takes versions on both sides of each header gate, such as 10240 and 10241, and ends with
	// 13067, one above the newest that is accepted.
	for (unsigned int version : {10240u, 10241u, 13000u, 13001u, 13002u, 13066u, 13067u})
	{
		ExpectedBytes e;
		e.U32(version);
		if (version >= 13001)
			e.Bool(false);
		if (version >= 13002)
			e.Text("");
		if (version >= 10241)
			e.Bool(false);
		CVornicUUID active;
		active.Generate();
		// No documents and a fresh UUID that names none. A reader that took one header field too
		// many or too few would misread the count or run out of bytes.
		e.U32(0).UUID(active);
		std::ofstream(Path("header.sim"), std::ios::binary).write(e.bytes.data(), static_cast<std::streamsize>(e.bytes.size()));
		CVornicReadArchive archive{CVornicString(Path("header.sim").c_str())};
		const bool ok = container->ReadFromArchive(&archive);
		EXPECT_EQ(ok, version <= 13066) << version;
		// Holds for the refused file as well: the version is recorded before the read gives up on
		// it.
		EXPECT_EQ(container->VersionOfLastSimFileReadFromArchive(), version);
		if (!ok)
		{
			EXPECT_EQ(container->ActiveDocument(), before);
		}
		container->SetActiveDocument(before);
	}
}

// Read back, an absent slot of a plain table is empty; one of a versioned table holds a new default
// entity; present entities keep their indices, and the active camera resolves to its camera.
TEST_F(SimArchive, AbsentSlotsStoredIndicesAndTheActiveCamera)
{
	CVornicDocument* d = CVornicDocument::Create(true);
	m_documents.push_back(d);
	CVornicCamera* first = CVornicCamera::Create(d);
	CVornicCamera* second = CVornicCamera::Create(d);
	second->SetName(CVornicString(L"Kept"));
	d->ActiveCameraID() = second->ID();
	CVornicAnnotation::Create(d);
	CVornicAnnotation* note = CVornicAnnotation::Create(d);
	// Destroying the first camera empties its slot and leaves the second at index 2, so the table
	// has a gap for the file to record.
	CVornicEntity::Destroy(first);
	CVornicEntity::Destroy(d->EntityAt(eEntityType_ANNOTATION, 1));
	ASSERT_EQ(d->EntityAt(eEntityType_CAMERA, 1), nullptr);
	ASSERT_EQ(d->EntityAt(eEntityType_ANNOTATION, 1), nullptr);
	ASSERT_EQ(d->EntityAt(eEntityType_ANNOTATION, 2), note);

	// Written without the save bracket, which would compact the tables first.
	{
		CVornicWriteArchive archive{CVornicString(Path("slots.sim").c_str())};
		ASSERT_TRUE(CVornicDocumentsContainer::DocumentsContainer()->WriteStandAloneIntoArchive(d, &archive));
		ASSERT_TRUE(archive.Finish());
	}
	CVornicDocument* loaded = Load(Path("slots.sim"));
	ASSERT_NE(loaded, nullptr);
	// Size 3 is index 0, the empty slot 1 and the camera at 2. Had the gap been closed on the way,
	// the size would be 2 and the active camera's index would point elsewhere.
	ASSERT_EQ(loaded->TableSize(eEntityType_CAMERA), 3u);
	EXPECT_EQ(loaded->EntityAt(eEntityType_CAMERA, 1), nullptr);
	auto* camera = dynamic_cast<CVornicCamera*>(loaded->EntityAt(eEntityType_CAMERA, 2));
	ASSERT_NE(camera, nullptr);
	EXPECT_EQ(camera->Name(), CVornicString(L"Kept"));
	EXPECT_EQ(loaded->ActiveCameraID().Entity(), camera);
	ASSERT_EQ(loaded->TableSize(eEntityType_ANNOTATION), 3u);
	EXPECT_NE(loaded->EntityAt(eEntityType_ANNOTATION, 1), nullptr);
	EXPECT_NE(loaded->EntityAt(eEntityType_ANNOTATION, 2), nullptr);

	// A second read of the same file gives a second document whose IDs point into itself.
	CVornicDocument* again = Load(Path("slots.sim"));
	ASSERT_NE(again, nullptr);
	EXPECT_NE(again, loaded);
	EXPECT_FALSE(again->UUID() == loaded->UUID());
	EXPECT_EQ(again->ActiveCameraID().Entity(), again->EntityAt(eEntityType_CAMERA, 2));
	// If the ID had kept the UUID stored in the file, it could resolve to the wrong one of the
	// documents now open together.
	EXPECT_EQ(again->ActiveCameraID().Document(), again);
}

TEST_F(SimArchive, EmptyContainerAndOlderVersions)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(nullptr);
	container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	{
		CVornicWriteArchive archive{CVornicString(Path("none.sim").c_str())};
		ASSERT_TRUE(container->WriteIntoArchive(&archive));
		ASSERT_TRUE(archive.Finish());
	}
	container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
	// Version, three reserved header fields (bool, empty string, bool), count 0, active UUID.
	const std::vector<char> bytes = Bytes(Path("none.sim"));
	// Four bytes of version, one flag, four for the empty string, one flag and four of count make
	// 14, so the count starts at offset 10.
	ASSERT_GE(bytes.size(), 14u);
	EXPECT_EQ(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8), 13066);
	EXPECT_EQ(bytes[10], 0);

	// A document written at an older version reads back through the same gates.
	CVornicDocument* original = BuildScene();
	const std::string before = Dump(original);
	container->SetActiveDocument(original);
	container->PrepareToWriteIntoArchive(12524);
	{
		CVornicWriteArchive archive{CVornicString(Path("old.sim").c_str())};
		archive.SetVersion(12524);
		ASSERT_TRUE(container->WriteIntoArchive(&archive));
		ASSERT_TRUE(archive.Finish());
	}
	container->PrepareToWriteIntoArchiveUndo(12524);
	CVornicDocument* loaded = Load(Path("old.sim"));
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(container->VersionOfLastSimFileReadFromArchive(), 12524u);
	// The torus exists in the format only from 13055: its object comes back without a shape (the
	// geometry travels with the object), while the box of version 10303 keeps its own.
	auto* torus = dynamic_cast<CVornicBasicShapeObject*>(loaded->EntityAt(eEntityType_BASIC_SHAPE_OBJECT, 2));
	ASSERT_NE(torus, nullptr);
	EXPECT_EQ(torus->BasicShape(), nullptr);
	EXPECT_NE(torus->Geometry(), nullptr);
	auto* box = dynamic_cast<CVornicBasicShapeObject*>(loaded->EntityAt(eEntityType_BASIC_SHAPE_OBJECT, 1));
	ASSERT_NE(box, nullptr);
	EXPECT_NE(dynamic_cast<CVornicBasicShapeBox*>(box->BasicShape()), nullptr);
	// The full dumps cannot be equal, since the torus has lost its shape, so only the cube's name
	// is looked for.
	EXPECT_NE(Dump(loaded).find("Cube"), std::string::npos);
}

TEST_F(SimArchive, SaveProgressCountsTheMaterials)
{
	// Materials are written first and tick the progress: without them in the total, a document
	// of many materials reports 100 % long before the rest of it is written.
	CVornicDocument* d = CVornicDocument::Create(true);
	m_documents.push_back(d);
	for (int i = 0; i < 200; ++i)
		CVornicMaterial::Create(d);
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(d);
	container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	// Declared outside the block because the callback holds a reference to it and the archive must
	// not outlive it.
	std::vector<int> reports;
	bool ok = false;
	{
		CVornicWriteArchive archive{CVornicString(Path("progress.sim").c_str())};
		archive.SetProgressCallback([&reports](int percent) { reports.push_back(percent); });
		ok = container->WriteIntoArchive(&archive) && archive.Finish();
	}
	container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
	ASSERT_TRUE(ok);
	ASSERT_FALSE(reports.empty());
	// The two limits catch opposite mistakes: a total that leaves out the materials reaches 100
	// too early, and one that counts far too much never gets near the end.
	EXPECT_LT(reports.back(), 100);
	EXPECT_GE(reports.back(), 80);
}

TEST_F(SimArchive, OlderFilesGetTheirTextBackReferences)
{
	// Files of version 10014 and below do not store which strings use a settings entity.
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	std::vector<std::pair<CVornicString3DInfo*, CVornicString3D*>> users;
	// Two documents, so that a repair of the active one alone would fail the checks for the other.
	for (int document = 0; document < 2; ++document)
	{
		CVornicDocument* d = CVornicDocument::Create(true);
		m_documents.push_back(d);
		CVornicString3DInfo* settings = CVornicString3DInfo::Create(d);
		for (int i = 0; i < 2; ++i)
		{
			CVornicString3D* string = CVornicString3D::Create(d);
			string->SetString3DInfo(settings);
			// Recreates the state left by an old file: the string still knows its settings, but
			// the settings no longer list the string.
			settings->RemoveString3DFromStrings3DReferencingThisString3DInfo(string);
			users.emplace_back(settings, string);
		}
		CVornicString3D::Create(d); // a string without settings
	}
	const unsigned int versionBefore = container->VersionOfLastSimFileReadFromArchive();
	// First the version just above the limit, where nothing may be repaired, then 10014, where the
	// references must appear. In the other order the first repair would hide a wrong limit.
	container->SetVersionOfLastSimFileReadFromArchive(10015);
	container->FixOlderVersions();
	for (const auto& [settings, string] : users)
		EXPECT_EQ(settings->ReferencingStrings().count(string->ID()), 0u);
	container->SetVersionOfLastSimFileReadFromArchive(10014);
	container->FixOlderVersions();
	for (const auto& [settings, string] : users)
		EXPECT_EQ(settings->ReferencingStrings().count(string->ID()), 1u);
	// Exactly two: each settings entity gets the strings of its own document, and neither the
	// string without settings nor those of the other document.
	for (const auto& [settings, string] : users)
		EXPECT_EQ(settings->ReferencingStrings().size(), 2u);
	// The container outlives this test, so the number changed here is put back.
	container->SetVersionOfLastSimFileReadFromArchive(versionBefore);
}

TEST_F(SimArchive, LargeTablesComeBackWhole)
{
	// Vertex and normal blocks above a megabyte are decoded beside the reading: every value must
	// still come back, and a second read gives the same.
	CVornicDocument* d = CVornicDocument::Create(true);
	m_documents.push_back(d);
	const int n = 320; // 102,400 vertices: 1.2 MB of raw coordinates per table
	CVornicGeometry* geometry = CVornicGeometry::Create(d);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(d, true);
	CVornicVerticiesNormalsTable* normals = CVornicVerticiesNormalsTable::Create(d, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(d);
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x)
		{
			// Multiples of 0.5 and 0.25 and small whole numbers survive storage as floats without
			// rounding, so the values read back can be compared exactly. The remainder makes
			// neighbouring vertices differ in height.
			vertices->PushBack(x * 0.5, y * 0.25, (x * 31 + y * 17) % 13);
			normals->PushBack(0, (x % 2) ? 1 : 0, (x % 2) ? 0 : 1);
		}
	// One triangle for each of the 319 * 319 cells; the first names vertices 0, 1 and 321.
	for (int y = 0; y + 1 < n; ++y)
		for (int x = 0; x + 1 < n; ++x)
			polygons->AddPolygon(y * n + x, y * n + x + 1, (y + 1) * n + x + 1);
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	CVornic3DObject::Create(d)->SetGeometry(geometry);
	ASSERT_TRUE(Save(d, Path("large.sim")));
	for (int pass = 0; pass < 2; ++pass)
	{
		CVornicDocument* loaded = Load(Path("large.sim"));
		ASSERT_NE(loaded, nullptr);
		CVornicGeometry* back = nullptr;
		for (unsigned int i = 1; i < loaded->TableSize(eEntityType_GEOMETRY); ++i)
			if (auto* g = dynamic_cast<CVornicGeometry*>(loaded->EntityAt(eEntityType_GEOMETRY, i)); g != nullptr && g->VerticiesTable() != nullptr)
				back = g;
		ASSERT_NE(back, nullptr);
		ASSERT_EQ(back->VerticiesTable()->Size(), vertices->Size());
		ASSERT_EQ(back->VerticiesNormalsTable()->Size(), normals->Size());
		ASSERT_EQ(back->PolygonsTable()->Size(), polygons->Size());
		// Samples 103 of the 102,400 entries. The last one reached is 101,694, so the final vertex
		// is compared on its own below, where a block cut short would show.
		for (unsigned long i = 0; i < vertices->Size(); i += 997)
		{
			EXPECT_EQ(*back->VerticiesTable()->At(i), *vertices->At(i)) << i;
			EXPECT_EQ(*back->VerticiesNormalsTable()->At(i), *normals->At(i)) << i;
		}
		EXPECT_EQ(*back->VerticiesTable()->At(vertices->Size() - 1), *vertices->At(vertices->Size() - 1));
		EXPECT_EQ(back->PolygonsTable()->At(polygons->Size() - 1)->VertexIndex(2), polygons->At(polygons->Size() - 1)->VertexIndex(2));
	}
}

} // namespace
