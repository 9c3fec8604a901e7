/*
 * Checks the entity layer from four sides: named data members with their choosers, fonts and typed
 * setters; entities stored in a document's tables; the IDs that refer to them; and the records
 * both leave in an archive. Small subclasses stand in for real entity kinds, and the fixture gives
 * each test a document whose index 0 is already taken. Much of it rests on one mechanism: an ID
 * copied from an entity is listed with that entity, so destroying, replacing, renumbering or
 * deleting reaches the holders. The archive tests read records back in exactly the order and
 * version in which they were written.
 */
#include "../Foundation/MemoryArchive.h"

#include "Vornic3DVertex.h"
#include "VornicArchivableFactory.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicBasicMaterial.h"
#include "VornicColor.h"
#include "VornicDataMembersManager.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicEntity.h"
#include "VornicFont.h"
#include "VornicGeneralEntity.h"
#include "VornicID.h"
#include "VornicReadArchive.h"
#include "VornicWriteArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <unistd.h>

using namespace Vornic;
using DM = CVornicDataMembersManager;

namespace
{

// The type name matters here: storing an unnamed entity builds its name from it, as in "3DGeom-3".
class TestObject : public CVornicEntity
{
public:
	enumEntityType EntityType() const override { return eEntityType_OBJECT; }
	CVornicString EntityTypeName() override { return CVornicString(L"3DGeom"); }
};

// Supplies no type name of its own, so the test that checks a material's name sets one before
// storing.
class TestMaterial : public CVornicEntity
{
public:
	enumEntityType EntityType() const override { return eEntityType_MATERIAL; }
};

class TestGeneral : public CVornicGeneralEntity
{
public:
	explicit TestGeneral(CVornicDocument* document = nullptr) : CVornicGeneralEntity(document) {}
};

// A manager whose chosen value is a font, and which keeps a double at 0 or more.
class Chooser : public CVornicDataMembersManager
{
public:
	Chooser() : CVornicDataMembersManager(true) {}
	// Ignores which choice is active, so even an index without a choice name gets a font.
	CVornicDataMembersManager* CreateValue(bool) const override { return new CVornicFont(); }
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override
	{
		struct Member
		{
			enumDataMemberType type;
			const wchar_t* name;
			void* address;
		};
		// Addresses leave as void*, so value objects are first cast to CVornicArchivable. A reader
		// has to cast back to that same type, since the base part may lie at a different address
		// than the member itself.
		const Member members[] = {{eDataMemberType_Double, L"Distance", &m_distance},
			{eDataMemberType_ValueObject, L"Nested", static_cast<CVornicArchivable*>(&m_nested)},
			{eDataMemberType_ValueObject, L"Tint", static_cast<CVornicArchivable*>(&m_tint)},
			{eDataMemberType_Normal, L"Up", &m_up}, {eDataMemberType_BasicMaterial, L"Look", &m_look}};
		const int own = static_cast<int>(std::size(members));
		// The base leaves its own member count in the count field. It is asked on each lookup
		// because that count can change: 0 without choices, 1 once the chosen value is a member.
		CVornicDataMembersManager::DataMemberSearch(kCountQuery, type, name, false);
		const int base = MemberCountField();
		if (index == kCountQuery)
		{
			SetMemberCountField(base + own);
			return nullptr;
		}
		// Base members come first and own members follow. With a base count of 1, index 3 is
		// members[2], the tint; with a base count of 0, the tint is index 2.
		if (index < base)
			return CVornicDataMembersManager::DataMemberSearch(index, type, name, update);
		if (index >= base + own)
			return nullptr;
		// The limit is applied during a lookup with update set, not at the write itself. A stored
		// -2.0 becomes 0 at the next such lookup of this member, while a lookup without update
		// leaves it alone.
		if (index == base && update && m_distance < 0)
			m_distance = 0;
		type = members[index - base].type;
		name = members[index - base].name;
		return members[index - base].address;
	}
	double m_distance = 1.0;
	CVornicFont m_nested;
	CVornicColor m_tint;
	CVornicNormal m_up;
	CVornicBasicMaterialPtr m_look;
};

// A chooser whose value, for any choice, is a font.
class FontChooser : public CVornicDataMembersChooser
{
public:
	void CreateValue() override { SetValue(new CVornicFont()); }
};

// A document with the default entity at index 0 of the tables the tests use.
class Documents : public ::testing::Test
{
protected:
	// The tables start empty, so these two entities take index 0, the default. What a test stores
	// afterwards is numbered from 1.
	void SetUp() override
	{
		m_doc = CVornicDocument::Create(false);
		(new TestObject())->Store(m_doc);
		(new TestMaterial())->Store(m_doc);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	TestObject* NewObject()
	{
		auto* o = new TestObject();
		o->Store(m_doc);
		return o;
	}
	// The process ID keeps test processes that run side by side apart. Within one process the path
	// is the same for each caller, so a test removes the file at its end.
	std::string TempFile()
	{
		return (std::filesystem::temp_directory_path() /
			("vornic-entities-" + std::to_string(getpid()) + ".sim"))
			.string();
	}

	CVornicDocument* m_doc = nullptr;
};

} // namespace

TEST(VornicDataMembers, NamesChoicesAndTheChosenValue)
{
	// Built with false, a manager takes no name: SetName has no effect and both names read
	// "error".
	DM unnamed(false);
	unnamed.SetName(L"x");
	EXPECT_EQ(unnamed.Name(), CVornicString(L"error"));
	EXPECT_EQ(unnamed.DisplayName(), CVornicString(L"error"));
	EXPECT_EQ(unnamed.DataMembersCount(), 0);

	Chooser c;
	c.SetName(L"light");
	EXPECT_EQ(c.DisplayName(), CVornicString(L"light"));
	c.SetDisplayName(L"Lamp");
	EXPECT_EQ(c.DisplayName(), CVornicString(L"Lamp"));
	c.SetActiveChoice(1); // no choices yet: nothing
	EXPECT_EQ(c.ActiveChoiceValue(), nullptr);
	c.AddChoice(L"Point");
	// The first choice added becomes the active one without a call to SetActiveChoice.
	EXPECT_EQ(c.ActiveChoice(), 0);
	c.AddChoice(L"Spot");
	c.AddChoice(L"Area");
	// Three choices have been added and the expected result is 2, which equals the index of the
	// last one.
	EXPECT_EQ(c.ChoicesCount(), 2);
	// Choosing the active index again does nothing, so no value is created and the manager does
	// not yet count as a chooser.
	c.SetActiveChoice(0); // already active
	EXPECT_FALSE(c.IsDataMembersChooser());
	c.SetActiveChoice(2);
	ASSERT_TRUE(c.IsDataMembersChooser());
	EXPECT_EQ(c.ActiveChoiceName(), CVornicString(L"Area"));
	// An index past the last choice is accepted. Its name is empty, but a value still exists, as
	// the checks on the copy below rely on.
	c.SetActiveChoice(7);
	EXPECT_TRUE(c.ActiveChoiceName().IsEmpty());

	DM::enumDataMemberType type{};
	CVornicString name;
	EXPECT_EQ(c.DataMember(0, &type, &name, false), c.ActiveChoiceValue());
	EXPECT_EQ(name, CVornicString(L"Type"));
	EXPECT_EQ(type, DM::eDataMemberType_DataMembersManager);
	// One for the chosen value at index 0 plus the five members of Chooser.
	EXPECT_EQ(c.DataMembersCount(), 6);
	EXPECT_EQ(c.DataMember(DM::kCountQuery, nullptr, nullptr, false), nullptr);

	// A copy starts with no references of its own and with a separate value, so changing one
	// chooser's value does not touch the other's.
	Chooser copy(c);
	EXPECT_EQ(copy.ReferenceCount(), 0);
	EXPECT_EQ(copy.Name(), CVornicString(L"light"));
	EXPECT_NE(copy.ActiveChoiceValue(), nullptr);
	EXPECT_NE(copy.ActiveChoiceValue(), c.ActiveChoiceValue());
}

// A chooser subclass's value is made by the subclass: a copy gets a value of its own, assigned from
// the source's as a data-members manager, whether the copy is constructed or assigned.
TEST(VornicDataMembers, ChooserCopiesMakeTheSubclassValue)
{
	VornicTest::MemoryArchive out(false);
	// The chooser record is built by hand: a 2 followed by two choice names, then the active index
	// 1. The value's own record has to come right after it.
	ASSERT_TRUE(out.WriteInt(2) && out.WriteString(CVornicString(L"Regular")) && out.WriteString(CVornicString(L"Title")) && out.WriteInt(1));
	ASSERT_TRUE(CVornicFont().WriteIntoArchive(&out));
	VornicTest::MemoryArchive in(true, out.Bytes());
	FontChooser source;
	ASSERT_TRUE(source.ReadFromArchive(&in));
	ASSERT_NE(source.Value(), nullptr);
	EXPECT_EQ(source.ActiveChoice(), 1);
	// Set after reading, so a freshly made font would not have it. Finding "Heading" in a copy
	// shows that the value was assigned from the source and not just created.
	source.Value()->SetDisplayName(L"Heading");

	// While the base part of a new object is under construction, a virtual call on it does not
	// reach the override in FontChooser. Copy construction is therefore checked as well as
	// assignment.
	FontChooser constructed(source);
	FontChooser assigned;
	assigned = source;
	for (const FontChooser* copy : {&constructed, &assigned})
	{
		EXPECT_EQ(copy->ActiveChoice(), 1);
		ASSERT_NE(dynamic_cast<CVornicFont*>(copy->Value()), nullptr);
		EXPECT_NE(copy->Value(), source.Value());
		EXPECT_EQ(copy->Value()->DisplayName(), CVornicString(L"Heading"));
		EXPECT_EQ(copy->DataMembersCount(), source.DataMembersCount());
	}
	// The source keeps its own value.
	EXPECT_EQ(source.Value()->DisplayName(), CVornicString(L"Heading"));
}

TEST(VornicDataMembers, TypedSettersNotifyAndRespectTypes)
{
	Chooser c;
	// With false the search ignores case. No choice has been added, so the base has no members and
	// the indices are 0 distance, 1 nested font, 2 tint, 3 normal, 4 material handle.
	const int distance = c.DataMemberSearchFor(L"distance", nullptr, false);
	ASSERT_EQ(distance, 0);
	c.DataMemberValueChanged(3, distance); // an int into a double member
	EXPECT_EQ(c.m_distance, 3.0);
	c.DataMemberValueChanged(-2.0, distance); // the owner keeps it at 0 or more
	EXPECT_EQ(c.m_distance, 0.0);
	// The value is 0.0 beforehand, so a bool converted to a number would show up as 1.0.
	c.DataMemberValueChanged(true, distance); // a bool does not fit
	EXPECT_EQ(c.m_distance, 0.0);
	c.DataMemberValueChanged(CVornicString(L"5"), distance);
	EXPECT_EQ(c.m_distance, 0.0);

	// Nested value objects are written only through their own type.
	CVornicFont font;
	font.SetFontName(L"Georgia");
	font.SetDisplayName(L"Title");
	c.DataMemberValueChanged(static_cast<const DM&>(font), 1); // the manager part only
	EXPECT_EQ(c.m_nested.DisplayName(), CVornicString(L"Title"));
	EXPECT_TRUE(c.m_nested.FontName().IsEmpty());
	c.DataMemberValueChangedNested(font, 1);
	EXPECT_EQ(c.m_nested.FontName(), CVornicString(L"Georgia"));
	c.DataMemberValueChanged(static_cast<const DM&>(font), 2); // a colour is no manager
	c.DataMemberValueChangedNested(CVornicColor(0.5, 0.5, 0.5, 1), 2);
	EXPECT_EQ(c.m_tint.R(), 0.5);
	c.DataMemberValueChangedNested(CVornicColor(1, 1, 1, 1), 1); // a font is no colour
	EXPECT_EQ(c.m_nested.FontName(), CVornicString(L"Georgia"));

	// Normals and material handles have setters of their own.
	const CVornicNormal up(CVornic3DVertex(1, 2, 3), CVornic3DVertex(0, 0, 1));
	c.DataMemberValueChanged(up, 3);
	// The first vertex has Z 3 and the second Z 1, so the 1.0 comes from the second, which is the
	// direction.
	EXPECT_EQ(c.m_up.Direction().Z(), 1.0);
	c.DataMemberValueChanged(up, 0); // a normal is no double
	EXPECT_EQ(c.m_distance, 0.0);
	CVornicBasicMaterialPtr look;
	CVornicBasicGeneralMaterial material;
	look.SetMaterial(&material);
	look.SetDisplayName(L"Glossy");
	c.DataMemberValueChanged(look, 4);
	EXPECT_EQ(c.m_look.Material(), &material);
	EXPECT_EQ(c.m_look.DisplayName(), CVornicString(L"Glossy"));
	c.m_look.SetMaterial(nullptr);
	c.DataMemberValueChanged(look, 3); // a material handle is no normal
	EXPECT_EQ(c.m_up.Direction().Z(), 1.0);
}

TEST(VornicDataMembers, FontMembers)
{
	CVornicFont font;
	EXPECT_EQ(font.DataMembersCount(), 9);
	DM::enumDataMemberType type{};
	EXPECT_EQ(font.DataMemberSearchFor(L"font size", &type, false), 5);
	EXPECT_EQ(type, DM::eDataMemberType_Double);
	// The text that finds member 5 with false finds nothing with true, whereas "IsItalic" below is
	// found with true. The last argument therefore decides how strictly a name is compared, and a
	// miss gives -1.
	EXPECT_EQ(font.DataMemberSearchFor(L"font size", nullptr, true), -1);
	EXPECT_EQ(font.DataMemberSearchFor(L"", nullptr, false), -1);
	font.DataMemberValueChanged(CVornicString(L"Verdana"), 0);
	font.DataMemberValueChanged(true, font.DataMemberSearchFor(L"IsItalic", nullptr, true));
	font.DataMemberValueChanged(12, 5);
	EXPECT_EQ(font.FontName(), CVornicString(L"Verdana"));
	EXPECT_TRUE(font.IsItalic());
	EXPECT_EQ(font.FontSize(), 12.0);
	EXPECT_EQ(font.DataMember(9, nullptr, nullptr, false), nullptr);
}

TEST_F(Documents, StoringNamesAndRegisters)
{
	CVornicDocument* other = CVornicDocument::Create(false);
	// The fixture's document already has its default object, so index 0 can only be seen in a
	// second, empty document.
	auto* zero = new TestObject();
	zero->Store(other);
	EXPECT_TRUE(zero->IsDefault());
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(other);
	// Creating a document can change the active one, and the Store(nullptr) further down has to
	// end up in m_doc.
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(m_doc);

	NewObject();
	NewObject();
	TestObject* third = NewObject();
	// The default holds index 0, so three more objects get 1, 2 and 3, and the index ends the
	// generated name.
	EXPECT_EQ(third->Name(), CVornicString(L"3DGeom-3"));
	auto* named = new TestMaterial();
	named->SetName(L"Steel");
	named->Store(nullptr); // the active document
	EXPECT_EQ(named->Name(), CVornicString(L"Steel"));
	EXPECT_EQ(named->Document(), m_doc);
	// Type number, document UUID and index, joined by underscores. The index is 1 because the
	// default material holds 0.
	EXPECT_EQ(named->UniqueName(),
		CVornicString(L"4_") + static_cast<CVornicString>(m_doc->UUID()) + CVornicString(L"_1"));
	EXPECT_EQ(named->DataMembersCount(), 1);
	DM::enumDataMemberType type{};
	CVornicString memberName;
	EXPECT_EQ(*static_cast<CVornicString*>(named->DataMember(0, &type, &memberName, false)), CVornicString(L"Steel"));
	EXPECT_EQ(memberName, CVornicString(L"Name"));

	CVornicID a = third->ID();
	CVornicID b;
	b = a;
	EXPECT_EQ(b.Entity(), third);
	{
		CVornicID copy(a);
		std::vector<CVornicID*> ids;
		third->ListIDsReferencingThisEntity(ids, false);
		// The three are a, b and copy; the entity's own ID is not listed. Copying and assigning
		// both enlist an ID, and its destruction removes it, which leaves two after this block.
		EXPECT_EQ(ids.size(), 3u);
	}
	std::vector<CVornicID*> ids;
	third->ListIDsReferencingThisEntity(ids, false);
	EXPECT_EQ(ids.size(), 2u);

	// Destroying resets the IDs that refer to the entity and empties its slot. The table keeps its
	// four slots, so the other entities keep their indices.
	CVornicEntity::Destroy(third);
	EXPECT_TRUE(a.IsDefault());
	EXPECT_TRUE(b.IsDefault());
	EXPECT_EQ(a.Entity(), nullptr);
	EXPECT_EQ(m_doc->EntityAt(eEntityType_OBJECT, 3), nullptr);
	EXPECT_EQ(m_doc->TableSize(eEntityType_OBJECT), 4u);
}

TEST_F(Documents, IDOrderTextAndValidity)
{
	CVornicID d;
	EXPECT_TRUE(d.IsDefault());
	EXPECT_EQ(d.Entity(), nullptr);
	EXPECT_EQ(static_cast<CVornicString>(d), CVornicString(L"0.0.00000000-0000-0000-0000-000000000000"));

	TestObject* o = NewObject();
	const CVornicString text = static_cast<CVornicString>(o->ID());
	CVornicID parsed(text);
	EXPECT_EQ(parsed, o->ID());
	EXPECT_EQ(parsed.Entity(), o);
	// Text that cannot be parsed gives the default ID, even when only the UUID part is wrong.
	EXPECT_TRUE(CVornicID(CVornicString(L"garbage")).IsDefault());
	EXPECT_TRUE(CVornicID(CVornicString(L"4.1.not-a-uuid")).IsDefault());

	std::ostringstream printed;
	o->ID().Print(printed);
	EXPECT_EQ(printed.str(), "ID: Index= 1 , docUUID= " + static_cast<CVornicString>(m_doc->UUID()).toStdString() +
		" , EntityType= 1");

	CVornicID object(nullptr, false, eEntityType_OBJECT, 99);
	CVornicID camera(nullptr, false, eEntityType_CAMERA, 1);
	// The entity type is compared before the index: the object sorts first although its index is
	// 99 and the camera's is 1.
	EXPECT_LT(object, camera);
	CVornicID live = o->ID();
	live.MarkAsDeleted(false, false);
	EXPECT_EQ(live, o->ID()); // the mark does not count
	// A copy of the entity's ID reads as marked until someone unmarks it, which is why the
	// deletion tests unmark their IDs first.
	EXPECT_TRUE(CVornicID(o->ID()).IsMarkedAsDeleted());

	// The accepted values have at most one bit set; 3 has two and -1 has all of them.
	for (auto [type, valid] : std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {0x40000000, true}, {3, false},
			 {-1, false}})
		EXPECT_EQ(CVornicID::IsValidEntityType(static_cast<enumEntityType>(type)), valid) << type;
}

TEST_F(Documents, DeletionMarksCascadeAndReverse)
{
	TestObject* o = NewObject();
	CVornicID first = o->ID();
	CVornicID second = o->ID();
	// Both references have to be live at the start. The entity is deleted through its IDs only
	// when the last live one is marked, and unmarking one brings it back.
	first.MarkAsDeleted(false, true);
	second.MarkAsDeleted(false, true);
	first.MarkAsDeleted(true, true);
	EXPECT_FALSE(o->IsDeleted()); // second is still live
	second.MarkAsDeleted(true, true);
	EXPECT_TRUE(o->IsDeleted());
	EXPECT_TRUE(o->WasDeletedByIDTraversal());
	first.MarkAsDeleted(false, true);
	EXPECT_FALSE(o->IsDeleted());

	TestObject* direct = NewObject();
	CVornicID ref = direct->ID();
	ref.MarkAsDeleted(false, true);
	// Deleted directly before its only reference is marked, so the deletion does not come from the
	// IDs and unmarking the reference cannot undo it.
	direct->MarkAsDeleted(true);
	ref.MarkAsDeleted(true, true);
	ref.MarkAsDeleted(false, true);
	EXPECT_TRUE(direct->IsDeleted()); // deleted by other means stays deleted
}

TEST_F(Documents, ReplaceModifyAndGlobalUUIDs)
{
	TestObject* a = NewObject();
	TestObject* b = NewObject();
	auto* m = new TestMaterial();
	m->Store(m_doc);
	CVornicID ref = a->ID();
	// Entities of different types, or a null one, are refused, and the references stay as they
	// were.
	EXPECT_FALSE(CVornicEntity::ReplaceEntity(a, m));
	EXPECT_FALSE(CVornicEntity::ReplaceEntity(nullptr, b));
	EXPECT_EQ(ref.Entity(), a);
	const CVornicID bOwn = b->ID();
	// References to a now lead to b and take b's ID. b keeps its own index, and the slot that a
	// held is emptied.
	EXPECT_TRUE(CVornicEntity::ReplaceEntity(a, b));
	EXPECT_EQ(ref.Entity(), b);
	EXPECT_EQ(ref, bOwn);
	EXPECT_EQ(b->ID(), bOwn);
	EXPECT_EQ(m_doc->EntityAt(eEntityType_OBJECT, 1), nullptr);

	// Renumbering an entity also updates the IDs held elsewhere, including ref, which pointed to a
	// at first.
	b->ModifyID(7);
	EXPECT_EQ(ref.Index(), 7u);
	EXPECT_EQ(b->ID().Index(), 7u);

	const CVornicUUID guid = m->GetGuid();
	EXPECT_EQ(m->GetGuid(), guid);
	EXPECT_EQ(CVornicEntity::GetEntityByGuid(guid), m);
	CVornicEntity::Destroy(m);
	EXPECT_EQ(CVornicEntity::GetEntityByGuid(guid), nullptr); // destroyed entities leave the map
	auto* n = new TestMaterial();
	n->Store(m_doc);
	const CVornicUUID g2 = n->GetGuid();
	// Clears the lookup map while n is still alive, so a UUID handed out earlier no longer finds
	// its entity.
	CVornicEntity::ResetGlobalEntityMap();
	EXPECT_EQ(CVornicEntity::GetEntityByGuid(g2), nullptr);
}

TEST_F(Documents, EntityRecordsAndResolutionAfterReading)
{
	const std::string path = TempFile();
	TestObject* o = NewObject();
	o->SetName(L"Chair");
	// Asking for the global UUID creates it, so that the record written next contains one.
	o->GetGuid();
	{
		CVornicWriteArchive w(CVornicString(path.c_str()));
		ASSERT_TRUE(o->ArchiveReadWrite(w));
		CVornicID ref = o->ID();
		ASSERT_TRUE(w.ReadWrite(static_cast<CVornicArchivable&>(ref)));
		// From here the same archive writes the older layout. The reader has to switch to 11005 at
		// the same point, after the entity and the ID, or it would misread what follows.
		w.SetVersion(11005);
		ASSERT_TRUE(o->ArchiveReadWrite(w));
		ASSERT_TRUE(w.Finish());
	}
	// The stored document UUID is renewed on reading; the document takes the renewed UUID.
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->ClearReplacedUUIDs();
	CVornicDocument* loaded = CVornicDocument::Create(false);
	loaded->UUID() = container->ReplacedUUID(m_doc->UUID());
	container->DestroyDocument(loaded);
	loaded = new CVornicDocument();
	// The same stored UUID gives the same replacement again, so the IDs read below name this
	// document.
	loaded->UUID() = container->ReplacedUUID(m_doc->UUID());
	container->SetActiveDocument(loaded);
	(new TestObject())->Store(loaded);

	CVornicReadArchive r(CVornicString(path.c_str()));
	// Calls with true nest, as when one file is read within another. IDs are tied to their
	// entities only when the outermost read ends, so each true needs its own false.
	CVornicID::SetReadingSimFile(true);
	CVornicID::SetReadingSimFile(true);
	auto* back = new TestObject();
	// Stored second, it gets index 1, the index o had. The ID in the file names that index and so
	// finds this entity.
	loaded->Store(back);
	CVornicID ref;
	ASSERT_TRUE(back->ArchiveReadWrite(r));
	ASSERT_TRUE(r.ReadWrite(static_cast<CVornicArchivable&>(ref)));
	EXPECT_EQ(back->Name(), CVornicString(L"Chair"));
	EXPECT_TRUE(back->GetGuid().IsValid());
	EXPECT_EQ(CVornicEntity::GetEntityByGuid(back->GetGuid()), back);
	CVornicID::SetReadingSimFile(false);
	std::vector<CVornicID*> ids;
	back->ListIDsReferencingThisEntity(ids, false);
	EXPECT_TRUE(ids.empty()); // the outer read has not ended
	CVornicID::SetReadingSimFile(false);
	ids.clear();
	back->ListIDsReferencingThisEntity(ids, false);
	EXPECT_EQ(ids.size(), 1u);
	EXPECT_EQ(ref.Entity(), back);

	// The same entity written at 11005 has no global-UUID part.
	r.SetVersion(11005);
	TestObject older;
	ASSERT_TRUE(older.ArchiveReadWrite(r));
	// Nothing was read for it, so the older entity makes a new global UUID of its own.
	EXPECT_FALSE(older.GetGuid() == back->GetGuid());
	unsigned int extra = 0;
	EXPECT_FALSE(r.ReadWrite(extra)); // nothing left
	container->DestroyDocument(loaded);
	std::filesystem::remove(path);
}

TEST_F(Documents, GeneralEntitiesAndTheirIDs)
{
	CVornicArchivableFactory::GetInstance()->RegisterArchivableCreator(
		L"TestGeneral", CVornicArchivableRegistration<TestGeneral>::Create);
	// The constructor already stores the entity in the document, so its proxy exists without a
	// call to Store.
	auto* g = new TestGeneral(m_doc);
	EXPECT_EQ(m_doc->GeneralEntityProxies().size(), 1u);
	CVornicGeneralID id = g->ID();
	EXPECT_EQ(id.Entity(), g);
	EXPECT_EQ(g->GetGuid(), id.UUID());

	// A general ID read from a file finds the general entity read with it, through its UUID.
	const std::string path = TempFile();
	{
		CVornicWriteArchive w(CVornicString(path.c_str()));
		ASSERT_TRUE(g->ArchiveReadWrite(w));
		ASSERT_TRUE(id.ArchiveReadWrite(w));
		ASSERT_TRUE(w.Finish());
	}
	{
		CVornicReadArchive r(CVornicString(path.c_str()));
		// A local entity, so its proxy leaves the document with this block; the proxy counts below
		// depend on that.
		TestGeneral readBack(m_doc);
		CVornicGeneralID readID;
		ASSERT_TRUE(readBack.ArchiveReadWrite(r));
		ASSERT_TRUE(readID.ArchiveReadWrite(r));
		// g is still alive here, so this also shows that the ID leads to the entity read from the
		// file and not to the one that was written.
		EXPECT_EQ(readID.Entity(), &readBack);
	}
	std::filesystem::remove(path);

	auto* copy = new TestGeneral(*g);
	EXPECT_NE(copy->ID().UUID(), id.UUID());
	EXPECT_EQ(copy->Document(), m_doc);
	g->MarkAsDeleted(true);
	// Being marked as deleted is enough: the ID then has no valid UUID to write, although g still
	// exists.
	EXPECT_FALSE(id.ComputeGuidToWrite().IsValid());
	delete g;
	// The ID notices the deletion and returns null instead of a dangling pointer.
	EXPECT_EQ(id.Entity(), nullptr);
	EXPECT_FALSE(id.ComputeGuidToWrite().IsValid());
	// The remaining proxy belongs to the copy, which joined the same document under a UUID of its
	// own.
	EXPECT_EQ(m_doc->GeneralEntityProxies().size(), 1u);
	EXPECT_EQ(CVornicGeneralID().Entity(), nullptr);
	delete copy;
	EXPECT_TRUE(m_doc->GeneralEntityProxies().empty());
}
