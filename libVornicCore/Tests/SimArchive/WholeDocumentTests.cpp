// A document holding every entity kind of the library goes through a .sim file and comes back
// the same; the write bracket restores the document exactly; damaged trees do not hang a load.

#include "../VornicTestDocumentDump.h"
#include "../VornicTestPlacementRing.h"
#include "../VornicTestSimFile.h"
#include "Vornic3DObject.h"
#include "VornicAnnotation.h"
#include "VornicArchivableFactory.h"
#include "VornicBasicShape.h"
#include "VornicBasicShapeObject.h"
#include "VornicCamera.h"
#include "VornicChar3D.h"
#include "VornicDecal.h"
#include "VornicDecalObject.h"
#include "VornicDocument.h"
#include "VornicDocumentInstance.h"
#include "VornicDocumentsContainer.h"
#include "VornicEmitter.h"
#include "VornicGeometry.h"
#include "VornicImage.h"
#include "VornicLight.h"
#include "VornicLinePath.h"
#include "VornicMaterial.h"
#include "VornicMaterialGroup.h"
#include "VornicMorphController.h"
#include "VornicMorphingTable.h"
#include "VornicEntitiesCleaner.h"
#include "VornicReadArchive.h"
#include "VornicSceneNodeQuery.h"
#include "VornicSectionPlane.h"
#include "VornicSkeletonJoint.h"
#include "VornicString3D.h"
#include "VornicString3DInfo.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"
#include "VornicVerticiesTable.h"
#include "VornicWriteArchive.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace Vornic;
namespace fs = std::filesystem;

namespace
{

using VornicTest::Dump;
using VornicTest::kAllTables;
using VornicTest::NormaliseUuids;

class WholeDocument : public ::testing::Test
{
protected:
	void SetUp() override
	{
		registerCoreArchivable();
		m_dir = fs::temp_directory_path() / ("vornic-whole-" + std::to_string(::getpid()));
		fs::create_directories(m_dir);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		container->ResetCamsDocument();
		for (CVornicDocument* d : m_documents)
			container->DestroyDocument(d);
		container->SetActiveDocument(nullptr);
		fs::remove_all(m_dir);
	}
	std::string Path(const char* name) const { return (m_dir / name).string(); }
	CVornicDocument* Make()
	{
		CVornicDocument* d = CVornicDocument::Create(true);
		m_documents.push_back(d);
		return d;
	}

	// One live entity (or more) in every table whose class the library has.
	CVornicDocument* BuildEveryKind()
	{
		CVornicDocument* placed = Make();
		CVornic3DObject* placedBox = CVornic3DObject::Create(placed);
		placedBox->SetGeometry(CVornicGeometry::CreateBox(placed));
		placedBox->SetName(CVornicString(L"Placed box"));

		CVornicDocument* d = Make();
		CVornicMaterial* red = CVornicMaterial::Create(d);
		red->SetName(CVornicString(L"Red"));
		CVornicMaterialGroup* group = CVornicMaterialGroup::Create(d);
		group->AddMaterialToGroup(red);

		CVornicTransformNode* root = CVornicTransformNode::Create(d);
		root->SetName(CVornicString(L"Root"));
		root->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 2, 3));
		CVornic3DObject* cube = CVornic3DObject::Create(d);
		cube->SetGeometry(CVornicGeometry::CreateBox(d));
		cube->SetMaterial(red);
		cube->SetParent(root);
		CVornicBasicShapeObject* shape = CVornicBasicShapeObject::Create(eShapeType_BOX, d);
		shape->BasicShape()->Generate();
		shape->SetParent(root);
		shape->Hide();

		CVornicDocumentInstance* instance = CVornicDocumentInstance::Create(d);
		instance->SetDefinitionDocument(placed);
		instance->SetParent(root);

		CVornicCamera* camera = CVornicCamera::Create(d);
		camera->SetName(CVornicString(L"Overview"));
		CVornicImage::Create(d)->SetWidth(640);
		CVornicDecal* decal = CVornicDecal::Create(d);
		decal->Add3DObjectToObjectsReferencingThisTable(cube);
		CVornicLight* light = CVornicLight::Create(d, CVornicString(L"CVornicBasicSpotLight"));
		CVornicLightSource* source = CVornicLightSource::Create(d, true);
		source->SetLight(light);
		source->SetParent(root);

		CVornicString3D* text = CVornicString3D::Create(d);
		text->SetMaxOrder(3);
		for (uint32_t order : {1u, 2u})
		{
			CVornicChar3D* c = CVornicChar3D::Create(d);
			c->SetOwnerString3DID(text->ID());
			c->SetOrder(order);
			c->SetChar(order == 1 ? L'H' : L'i');
		}
		CVornicString3DInfo::Create(d);
		CVornicBSpline::Create(d);
		CVornicLinePath::Create(d);
		CVornicAnnotation::Create(d);
		CVornicSectionPlane::Create(d);
		CVornicDecalObject* sticker = CVornicDecalObject::Create(d);
		for (unsigned int i = 0; i < 4; ++i)
			sticker->SetCorner(CVornic3DVertex(i == 1 || i == 2 ? 0.5 : -0.5, i < 2 ? -0.5 : 0.5, 0.5), CVornic3DVertex(0, 0, 1), i, false, true);
		sticker->SetCenter(CVornic3DVertex(0, 0, 0.5), CVornic3DVertex(0, 0, 1), false, true);
		sticker->SetObjectsForDecal({cube});
		sticker->SetScale(0.5);
		sticker->PrepareForGeneration();
		sticker->SetParent(root);
		CVornicSkeletonJoint::Create(d);
		CVornicSceneNodeQuery::Create(d);
		CVornicMorphController::Create(d);
		CVornicEmitter* emitter = CVornicEmitter::Create(d);
		emitter->SetEmitterType(static_cast<eVornicEmitterType>(3));
		emitter->SetParent(root);
		return d;
	}

	bool Save(CVornicDocument* d, const std::string& path, unsigned int version = CVornicArchiveBase::kCurrentVersion)
	{
		return VornicTest::SaveSimFile(d, path, version);
	}

	CVornicDocument* Load(const std::string& path)
	{
		return VornicTest::LoadSimFile(path, m_documents);
	}

	static std::string Bytes(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	fs::path m_dir;
	std::vector<CVornicDocument*> m_documents;
};

} // namespace

TEST_F(WholeDocument, EveryKindRoundTripsThroughASimFile)
{
	CVornicDocument* original = BuildEveryKind();
	const std::string before = NormaliseUuids(Dump(original), 1);
	for (enumEntityType type : kAllTables)
	{
		if (original->TableSize(type) > 0)
		{
			EXPECT_NE(original->EntityAt(type, 0), nullptr) << std::hex << type;
		}
	}

	ASSERT_TRUE(Save(original, Path("every.sim")));
	CVornicDocument* loaded = Load(Path("every.sim"));
	ASSERT_NE(loaded, nullptr);
	ASSERT_NE(loaded, original);
	EXPECT_EQ(NormaliseUuids(Dump(loaded), 1), before);
	// The placed document came along and the loaded instance places the loaded copy.
	auto* instance = loaded->DocumentsInstances(1);
	ASSERT_NE(instance, nullptr);
	ASSERT_NE(instance->DefinitionDocument(), nullptr);
	EXPECT_NE(instance->DefinitionDocument(), original->DocumentsInstances(1)->DefinitionDocument());

	// Saving what was loaded gives the same file again, UUIDs aside.
	ASSERT_TRUE(Save(loaded, Path("again.sim")));
	const std::string first = Bytes(Path("every.sim"));
	const std::string second = Bytes(Path("again.sim"));
	ASSERT_EQ(first.size(), second.size());
	EXPECT_TRUE(NormaliseUuids(first, 2) == NormaliseUuids(second, 2));
}

// Dump before the bracket equals the dump after it, with deleted entities and null slots.
TEST_F(WholeDocument, WriteBracketRestoresTheDocumentExactly)
{
	CVornicDocument* d = BuildEveryKind();
	CVornic3DObject* gone = CVornic3DObject::Create(d);
	CVornic3DObject* kept = CVornic3DObject::Create(d);
	CVornicEntity::Destroy(gone);
	CVornicMaterial* dead = CVornicMaterial::Create(d);
	dead->MarkAsDeleted(true);
	kept->SetMaterial(dead);
	CVornicCamera::Create(d)->MarkAsDeleted(true);
	const std::string before = Dump(d);

	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(d);
	container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	EXPECT_TRUE(container->IsPreparedForWriting());
	EXPECT_EQ(d->Objects(0), nullptr);
	// A reference to a dropped entity reads as none while prepared.
	EXPECT_EQ(kept->Material(), nullptr);
	EXPECT_EQ(dead->ID().Index(), 0u);
	container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
	container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
	EXPECT_FALSE(container->IsPreparedForWriting());
	EXPECT_EQ(Dump(d), before);

	// What the file holds: the deleted material is gone and the object reads as without one.
	ASSERT_TRUE(Save(d, Path("bracket.sim")));
	EXPECT_EQ(Dump(d), before);
	CVornicDocument* loaded = Load(Path("bracket.sim"));
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(loaded->TableSize(eEntityType_MATERIAL), d->TableSize(eEntityType_MATERIAL) - 1);
	bool found = false;
	for (unsigned int i = 1; i < loaded->TableSize(eEntityType_OBJECT); ++i)
	{
		CVornic3DObject* object = loaded->Objects(i);
		if (object != nullptr && object->Name() == kept->Name())
		{
			found = true;
			EXPECT_EQ(object->Material(), nullptr);
		}
	}
	EXPECT_TRUE(found);
}

// A file whose parent links loop is read without hanging; the link closing the loop is dropped.
TEST_F(WholeDocument, ParentCycleInAFileDoesNotHang)
{
	CVornicDocument* d = Make();
	CVornicTransformNode* x = CVornicTransformNode::Create(d);
	CVornicTransformNode* y = CVornicTransformNode::Create(d);
	CVornicTransformNode* z = CVornicTransformNode::Create(d);
	y->SetParent(x);
	z->SetParent(y);
	ASSERT_TRUE(Save(d, Path("tree.sim")));

	// The bytes of an ID record, as the writer puts them.
	auto idBytes = [&](unsigned int index) {
		CVornicID id = y->ID();
		id.SetIndex(index);
		const std::string path = Path("id.bin");
		{
			CVornicWriteArchive archive{CVornicString(path.c_str())};
			EXPECT_TRUE(id.WriteIntoArchive(&archive));
			EXPECT_TRUE(archive.Finish());
		}
		return Bytes(path);
	};
	const std::string toX = idBytes(1);
	const std::string toZ = idBytes(3);
	std::string bytes = Bytes(Path("tree.sim"));
	// X's own ID comes first, Y's parent link second: point Y's parent at Z.
	const size_t own = bytes.find(toX);
	ASSERT_NE(own, std::string::npos);
	const size_t link = bytes.find(toX, own + 1);
	ASSERT_NE(link, std::string::npos);
	bytes.replace(link, toZ.size(), toZ);
	{
		std::ofstream out(Path("cycle.sim"), std::ios::binary);
		out << bytes;
	}

	CVornicDocument* loaded = Load(Path("cycle.sim"));
	ASSERT_NE(loaded, nullptr);
	{
		// Whatever was kept, walks over it end.
		std::vector<CVornicSceneNode*> roots;
		loaded->ListRootSceneNodes(roots);
		std::vector<CVornicSceneNode*> reached;
		loaded->ListAllReferencedSceneNodes(reached, true, true);
		EXPECT_LE(reached.size(), 3u);
		for (unsigned int i = 1; i < loaded->TableSize(eEntityType_TRANSFORM_NODE); ++i)
		{
			CVornicTransformNode* node = loaded->TransformNodes(i);
			if (node == nullptr)
				continue;
			std::vector<CVornicSceneNode*> path;
			node->NodePathToRoot(path, true);
			EXPECT_LE(path.size(), 3u);
			// No node is its own ancestor: the loop was not taken in.
			const CVornicSceneNode* up = node->Parent(false);
			for (int step = 0; up != nullptr && step < 8; ++step)
			{
				EXPECT_NE(up, node);
				up = up->Parent(false);
			}
			EXPECT_EQ(up, nullptr);
		}
		(void)loaded->BoundingBox(0);
	}
}

// A file whose documents place each other (one placing itself, or two in turn) is refused: nothing
// it holds stays, and the active document is the one before the read.
TEST_F(WholeDocument, AFileWhoseDocumentsPlaceEachOtherIsRefused)
{
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	for (int n : {1, 2})
	{
		std::vector<CVornicDocument*> ring;
		const std::vector<CVornicDocumentInstance*> instances = VornicTest::PlacementRing(n, ring);
		const std::string path = Path(("ring" + std::to_string(n) + ".sim").c_str());
		ASSERT_TRUE(Save(instances.front()->Document(), path)) << n;
		for (CVornicDocument* document : ring)
			container->DestroyDocument(document);

		CVornicDocument* before = Make();
		container->SetActiveDocument(before);
		std::vector<CVornicDocument*> listed;
		container->ListDocuments(listed);
		EXPECT_EQ(Load(path), nullptr) << n;
		std::vector<CVornicDocument*> after;
		container->ListDocuments(after);
		EXPECT_EQ(after, listed) << n;
		EXPECT_EQ(container->ActiveDocument(), before) << n;
	}
}

// Morph targets are referenced only through their object's morphing table; the write keeps
// them because the container puts them on the cleaner's exclusion list for the write.
TEST_F(WholeDocument, MorphTargetsSurviveTheCleanerOnlyWhileExcluded)
{
	CVornicDocument* d = Make();
	CVornic3DObject* object = CVornic3DObject::Create(d);
	object->SetGeometry(CVornicGeometry::CreateBox(d));
	CVornicGeometry* target = CVornicGeometry::CreateBox(d);
	CVornicMorphingTable* morphs = CVornicMorphingTable::Create(d);
	morphs->AddMorphGeometry(target, 0.5);
	object->SetMorphingTable(morphs);

	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	auto write = [&](const std::string& path, bool dropExclusions) {
		container->SetActiveDocument(d);
		container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
		EXPECT_EQ(CVornicEntitiesCleaner::getInstance()->ExcludedList().count(target), 1u);
		if (dropExclusions)
			CVornicEntitiesCleaner::getInstance()->ClearExecludedList();
		bool ok = false;
		{
			CVornicWriteArchive archive{CVornicString(path.c_str())};
			ok = container->WriteIntoArchive(&archive) && archive.Finish();
		}
		container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
		EXPECT_TRUE(CVornicEntitiesCleaner::getInstance()->ExcludedList().empty());
		return ok;
	};
	// A geometry written as absent comes back as an empty default entity in its slot.
	auto filledGeometries = [](CVornicDocument* document) {
		unsigned int n = 0;
		for (unsigned int i = 1; i < document->TableSize(eEntityType_GEOMETRY); ++i)
			if (CVornicGeometry* g = document->Geometries(i); g != nullptr && g->VerticiesTable() != nullptr && g->VerticiesTable()->Size() > 0)
				++n;
		return n;
	};
	ASSERT_EQ(filledGeometries(d), 2u);
	ASSERT_TRUE(write(Path("kept.sim"), false));
	CVornicDocument* kept = Load(Path("kept.sim"));
	ASSERT_NE(kept, nullptr);
	EXPECT_EQ(filledGeometries(kept), 2u);
	ASSERT_TRUE(write(Path("cleaned.sim"), true));
	CVornicDocument* cleaned = Load(Path("cleaned.sim"));
	ASSERT_NE(cleaned, nullptr);
	EXPECT_EQ(filledGeometries(cleaned), 1u);
}

namespace
{
// The bytes of an ID as a .sim file stores it: the index, the document's UUID as a string (its
// UTF-16 units and the terminating 0, counted) and the entity type.
std::string StoredID(unsigned int index, const CVornicUUID& document, enumEntityType type)
{
	std::string bytes;
	const auto put = [&bytes](unsigned int value) {
		for (int shift = 0; shift < 32; shift += 8)
			bytes.push_back(static_cast<char>((value >> shift) & 0xff));
	};
	const std::string text = static_cast<CVornicString>(document).toStdString();
	put(index);
	put(static_cast<unsigned int>(text.size() + 1));
	for (char c : text)
	{
		bytes.push_back(c);
		bytes.push_back('\0');
	}
	bytes.append(2, '\0');
	put(static_cast<unsigned int>(type));
	return bytes;
}

// One 3D object with a box: its geometry refers to vertex table 2, and vertex table 1 is one that
// nothing refers to (the file keeps its slot empty). Answers the file's bytes.
std::string FileOfABoxBesideAnUnusedTable(const std::string& path, CVornicUUID& uuid)
{
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	CVornicDocument* d = CVornicDocument::Create(true);
	CVornicVerticiesTable::Create(d, false);
	CVornic3DObject* box = CVornic3DObject::Create(d);
	box->SetGeometry(CVornicGeometry::CreateBox(d));
	uuid = d->UUID();
	EXPECT_EQ(box->Geometry()->VerticiesTable()->ID().Index(), 2u);
	EXPECT_TRUE(VornicTest::SaveSimFile(d, path));
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

void Store(const std::string& path, const std::string& bytes)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
} // namespace

// A record whose own ID names another slot than the one it is read into is damaged: the read is
// refused (the IDs that refer to the slot would find an entity that claims to be elsewhere, and the
// next write would leave it out as unreferenced).
TEST_F(WholeDocument, AnEntityWhoseOwnIdNamesAnotherSlotIsRefused)
{
	CVornicUUID uuid;
	std::string bytes = FileOfABoxBesideAnUnusedTable(Path("box.sim"), uuid);
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	ASSERT_NE(Load(Path("box.sim")), nullptr);
	// The vertex table's own ID is the last record naming slot 2 of the vertex tables.
	const std::string own = StoredID(2, uuid, eEntityType_VERTICES_TABLE);
	const size_t at = bytes.rfind(own);
	ASSERT_NE(at, std::string::npos);
	bytes[at] = 3;
	Store(Path("moved.sim"), bytes);
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	m_documents.clear();
	EXPECT_EQ(Load(Path("moved.sim")), nullptr);
}

// A reference that names an empty slot refers to nothing once the file is read, and stays so through
// a write and a read: when the write compacts the table, the slot's next entity does not become the
// one it names.
TEST_F(WholeDocument, AReferenceToAnEmptySlotStaysEmptyThroughAWriteAndARead)
{
	CVornicUUID uuid;
	std::string bytes = FileOfABoxBesideAnUnusedTable(Path("box.sim"), uuid);
	// The geometry's reference to its vertex table comes first in the file (geometries are stored
	// before vertex tables); it is made to name the empty slot 1.
	const std::string reference = StoredID(2, uuid, eEntityType_VERTICES_TABLE);
	const size_t at = bytes.find(reference);
	ASSERT_NE(at, std::string::npos);
	ASSERT_NE(at, bytes.rfind(reference));
	bytes[at] = 1;
	Store(Path("dangling.sim"), bytes);
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	m_documents.clear();
	CVornicDocument* read = Load(Path("dangling.sim"));
	ASSERT_NE(read, nullptr);
	auto* geometry = dynamic_cast<CVornicGeometry*>(read->EntityAt(eEntityType_GEOMETRY, 1));
	ASSERT_NE(geometry, nullptr);
	EXPECT_EQ(geometry->VerticiesTable(), nullptr);
	ASSERT_TRUE(Save(read, Path("again.sim")));
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	m_documents.clear();
	CVornicDocument* again = Load(Path("again.sim"));
	ASSERT_NE(again, nullptr);
	geometry = dynamic_cast<CVornicGeometry*>(again->EntityAt(eEntityType_GEOMETRY, 1));
	ASSERT_NE(geometry, nullptr);
	EXPECT_EQ(geometry->VerticiesTable(), nullptr);
}

// A material's user that names a document the file does not hold names nothing: it is not written
// again (such IDs, ordered by the UUIDs each read renews, made every write of the file another).
TEST_F(WholeDocument, AMaterialsUserNamingNoDocumentOfTheFileIsNotWrittenAgain)
{
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	CVornicDocument* d = CVornicDocument::Create(true);
	CVornicMaterial* red = CVornicMaterial::Create(d);
	CVornic3DObject* box = CVornic3DObject::Create(d);
	box->SetGeometry(CVornicGeometry::CreateBox(d));
	box->SetMaterial(red);
	red->Insert3DObjectReference(box);
	ASSERT_EQ(red->Users().size(), 1u);
	const CVornicUUID uuid = d->UUID();
	const unsigned int redIndex = red->ID().Index();
	const unsigned int boxIndex = box->ID().Index();
	ASSERT_TRUE(Save(d, Path("red.sim")));
	std::ifstream in(Path("red.sim"), std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(in)), {});
	// Materials are stored before the tables: the first record of the box's ID is the material's
	// user. Its document UUID is made one that the file does not hold.
	const size_t at = bytes.find(StoredID(boxIndex, uuid, eEntityType_OBJECT));
	ASSERT_NE(at, std::string::npos);
	char& digit = bytes[at + 8];
	digit = digit == 'a' ? 'b' : 'a';
	Store(Path("foreign.sim"), bytes);
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	m_documents.clear();
	CVornicDocument* read = Load(Path("foreign.sim"));
	ASSERT_NE(read, nullptr);
	auto* material = dynamic_cast<CVornicMaterial*>(read->EntityAt(eEntityType_MATERIAL, redIndex));
	ASSERT_NE(material, nullptr);
	ASSERT_EQ(material->Users().size(), 1u);
	EXPECT_EQ(material->Users().begin()->Entity(), nullptr);
	ASSERT_TRUE(Save(read, Path("again.sim")));
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
	m_documents.clear();
	CVornicDocument* again = Load(Path("again.sim"));
	ASSERT_NE(again, nullptr);
	material = dynamic_cast<CVornicMaterial*>(again->EntityAt(eEntityType_MATERIAL, redIndex));
	ASSERT_NE(material, nullptr);
	EXPECT_TRUE(material->Users().empty());
}
