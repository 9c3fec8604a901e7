// 3D characters, string settings and 3D strings, with glyphs outlined by FreeType.

#include "../Foundation/MemoryArchive.h"
#include "Vornic3DTextGeometryGenerator.h"
#include "VornicChar3D.h"
#include "VornicDecal.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicString3D.h"
#include "VornicString3DInfo.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesTable.h"
#include "VornicReadArchive.h"
#include "VornicWriteArchive.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <string>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// FreeTypeGenerator opens this file. The tests that run on StepGenerator only store the path in
// the settings, so for them the file need not exist.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Outlines each character of the text with FreeType: a geometry whose vertices are the glyph's
// outline points at z = 0 and z = depth, in em units, placed by the pen's advance.
class FreeTypeGenerator : public CVornic3DTextGeometryGenerator
{
public:
	// Geometries and vertex tables are created in this document, so it has to outlive the calls to
	// Generate.
	explicit FreeTypeGenerator(CVornicDocument* document)
		: m_document(document)
	{
		FT_Init_FreeType(&m_library);
	}
	~FreeTypeGenerator() override { FT_Done_FreeType(m_library); }

	// Opens face 0 of the file only to ask one question and closes it again. A path that cannot be
	// opened, such as a missing file, answers false instead of raising an error.
	bool IsSupportedFont(CVornicString file) override
	{
		FT_Face face = nullptr;
		if (FT_New_Face(m_library, file.toStdString().c_str(), 0, &face) != 0)
			return false;
		// Read before FT_Done_Face, which frees the face this flag lives in.
		const bool scalable = FT_IS_SCALABLE(face);
		FT_Done_Face(face);
		return scalable;
	}

	// Appends one geometry and one matrix per wchar_t, in text order, so index i of both vectors
	// belongs to character i. The font file comes from the settings, which is why null settings
	// are refused here although StepGenerator ignores them.
	bool Generate(CVornicString& text, CVornicString3DInfo* settings, std::vector<CVornicGeometry*>& geometries,
		std::vector<CVornicMatrix>& matrices) override
	{
		if (settings == nullptr)
			return false;
		FT_Face face = nullptr;
		if (FT_New_Face(m_library, settings->Font().FontFileNormal().toStdString().c_str(), 0, &face) != 0)
			return false;
		// Turns font units into em units. In a font with 2048 units per em, a point at x = 1024
		// ends up at 0.5.
		const double scale = 1.0 / face->units_per_EM;
		double pen = 0.0;
		for (wchar_t c : text.toStdWString())
		{
			// FT_LOAD_NO_SCALE leaves outline and advance in font units. No pixel size has to be
			// set on the face, and the one scale factor fits both.
			if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_NO_SCALE) != 0)
			{
				// The face is released on this early exit too, because nothing else closes it.
				FT_Done_Face(face);
				return false;
			}
			CVornicGeometry* geometry = CVornicGeometry::Create(m_document);
			CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(m_document, true);
			// The outline belongs to the face's glyph slot, which the next FT_Load_Char
			// overwrites. Its points must therefore be copied into the table within this pass of
			// the loop.
			const FT_Outline& outline = face->glyph->outline;
			// Each outline point yields two vertices, front and back, so the table holds twice
			// n_points entries. A glyph without an outline, such as a space, gets an empty table
			// but still takes its place in both vectors.
			for (int i = 0; i < outline.n_points; ++i)
				for (double z : {0.0, settings->Depth()})
					vertices->PushBack(outline.points[i].x * scale, outline.points[i].y * scale, z);
			geometry->SetVerticiesTable(vertices);
			geometries.push_back(geometry);
			// Uses the pen before the advance is added: the first glyph sits at 0, the second at
			// the first one's advance. The vertices themselves stay in the glyph's own
			// coordinates.
			matrices.push_back(CVornicMatrix::CreateTranslation(pen, 0, 0));
			pen += face->glyph->advance.x * scale;
		}
		FT_Done_Face(face);
		return true;
	}

private:
	FT_Library m_library = nullptr;
	CVornicDocument* m_document;
};

// A generator that hands out empty geometries at fixed steps.
class StepGenerator : public CVornic3DTextGeometryGenerator
{
public:
	explicit StepGenerator(CVornicDocument* document)
		: m_document(document)
	{
	}
	// Needs neither font nor settings. It succeeds for empty text too, with nothing appended as
	// long as m_extra is 0.
	bool Generate(CVornicString& text, CVornicString3DInfo*, std::vector<CVornicGeometry*>& geometries,
		std::vector<CVornicMatrix>& matrices) override
	{
		// A nonzero m_extra makes the result disagree with the text: "wxyz" with m_extra = 1 gives
		// 5 geometries for 4 characters.
		const size_t n = text.toStdWString().size() + m_extra;
		for (size_t i = 0; i < n; ++i)
		{
			geometries.push_back(CVornicGeometry::Create(m_document));
			// Whole-number steps 0, 1, 2 are exact in a double, so tests can compare matrix
			// elements with EXPECT_EQ.
			matrices.push_back(CVornicMatrix::CreateTranslation(static_cast<double>(i), 0, 0));
		}
		return true;
	}
	size_t m_extra = 0;

private:
	CVornicDocument* m_document;
};

// Gives each test its own document and takes the generator out of the static slot afterwards.
// Tests install their generator themselves, since some need real outlines and others only
// predictable positions.
class Text : public ::testing::Test
{
protected:
	void SetUp() override
	{
		registerCoreArchivable();
		m_document = CVornicDocument::Create(true);
	}
	void TearDown() override
	{
		// The installed generator was a local of the test body and is already gone here. Clearing
		// the static pointer keeps later code from reaching it.
		CVornic3DTextGeometryGenerator::SetInstance(nullptr);
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_document);
	}

	// Builds a string with settings and text but without characters; those appear only when the
	// caller runs RegenerateChars3D. Depth is left at its default, on which the 0.2 check in the
	// Hello test relies.
	CVornicString3D* MakeString(const wchar_t* text)
	{
		CVornicString3D* string = CVornicString3D::Create(m_document);
		CVornicString3DInfo* settings = CVornicString3DInfo::Create(m_document);
		CVornicFont font;
		font.SetFontName(CVornicString(L"DejaVu Sans"));
		font.SetFontFileNormal(CVornicString(kFont));
		settings->SetFont(font);
		string->SetString3DInfo(settings);
		string->SetString(CVornicString(text));
		return string;
	}

	// The map is keyed by order, so the vector comes out in text order, and with orders 1, 2, 3
	// the character at index i has order i + 1. Passing true for retired adds the retired
	// characters to the live ones.
	static std::vector<CVornicChar3D*> Chars(CVornicString3D* string, bool retired = false)
	{
		std::map<uint32_t, CVornicChar3D*> map;
		string->CharOrders(map, retired);
		std::vector<CVornicChar3D*> out;
		for (auto& entry : map)
			out.push_back(entry.second);
		return out;
	}

	// The document written into a .sim file and read back as the container's active document.
	CVornicDocument* SavedAndReadBack()
	{
		CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
		// The process id keeps test processes running at the same time from writing to the same
		// file.
		const std::string path =
			(std::filesystem::temp_directory_path() / ("vornic-text-" + std::to_string(::getpid()) + ".sim")).string();
		container->SetActiveDocument(m_document);
		// Paired with PrepareToWriteIntoArchiveUndo below, which runs whether or not the write
		// succeeded.
		container->PrepareToWriteIntoArchive(CVornicArchiveBase::kCurrentVersion);
		bool saved = false;
		{
			// The inner scope destroys the write archive before the same path is opened for
			// reading. Finish is only reached when the container wrote everything, and both must
			// succeed for the file to count as saved.
			CVornicWriteArchive archive{CVornicString(path.c_str())};
			saved = container->WriteIntoArchive(&archive) && archive.Finish();
		}
		container->PrepareToWriteIntoArchiveUndo(CVornicArchiveBase::kCurrentVersion);
		bool loaded = false;
		if (saved)
		{
			CVornicReadArchive archive{CVornicString(path.c_str())};
			loaded = container->ReadFromArchive(&archive);
		}
		// Runs after the read archive's scope has ended, and also when saving failed;
		// std::filesystem::remove accepts a path that does not exist.
		std::filesystem::remove(path);
		// Null means that either saving or loading failed. Otherwise the caller has to destroy the
		// returned document, because TearDown only destroys m_document.
		return loaded ? container->ActiveDocument() : nullptr;
	}

	CVornicDocument* m_document = nullptr;
};

} // namespace

TEST_F(Text, HelloInDejaVuAdvancesLeftToRight)
{
	// Stops here when the font is not installed, so that a missing file is not mistaken for a
	// failure in the generation itself.
	ASSERT_TRUE(std::filesystem::exists(kFont));
	FreeTypeGenerator generator(m_document);
	CVornic3DTextGeometryGenerator::SetInstance(&generator);
	EXPECT_TRUE(CVornic3DTextGeometryGenerator::getInstance()->IsSupportedFont(CVornicString(kFont)));
	EXPECT_FALSE(CVornic3DTextGeometryGenerator::getInstance()->IsSupportedFont(CVornicString(L"/nonexistent.ttf")));

	CVornicString3D* hello = MakeString(L"Hello");
	ASSERT_TRUE(hello->RegenerateChars3D(nullptr));
	const std::vector<CVornicChar3D*> chars = Chars(hello);
	ASSERT_EQ(chars.size(), 5u);
	EXPECT_EQ(hello->MaxOrder(), 5u);
	EXPECT_EQ(hello->String(true), CVornicString(L"Hello"));
	// Far below any glyph coordinate, so the first character passes the same comparison as the
	// others.
	double previousMin = -1e9;
	double previousMax = -1e9;
	for (size_t i = 0; i < chars.size(); ++i)
	{
		CVornicChar3D* c = chars[i];
		EXPECT_EQ(c->Order(), i + 1);
		EXPECT_EQ(c->Material(), chars[0]->Material());
		ASSERT_NE(c->Geometry(), nullptr);
		CVornicBoundingBox box;
		CVornicVerticiesTable* vertices = c->Geometry()->VerticiesTable();
		ASSERT_NE(vertices, nullptr);
		// Vertices are relative to the glyph, so the local transform has to be applied to place
		// them in the string. Without it the two l's would have equal boxes and the strict
		// comparisons below would fail.
		for (unsigned long k = 0; k < vertices->Size(); ++k)
			box.Include(*vertices->At(k) * c->LocalTransform()->Matrix());
		EXPECT_GT(box.Min().X(), previousMin) << i;
		EXPECT_GT(box.Max().X(), previousMax) << i;
		EXPECT_GT(box.Max().Y(), box.Min().Y());
		// The generator puts points at z = 0 and z = depth, so the box is exactly as thick as the
		// default depth of 0.2.
		EXPECT_NEAR(box.Max().Z() - box.Min().Z(), 0.2, 1e-6);
		previousMin = box.Min().X();
		previousMax = box.Max().X();
	}
	EXPECT_EQ(chars[0]->Name(), CVornicString(L"Letter 'H'"));
	EXPECT_EQ(chars[4]->Name(), CVornicString(L"Letter 'o'"));
	// The two l's share the same outline at different places.
	EXPECT_EQ(chars[2]->Geometry()->VerticiesTable()->Size(), chars[3]->Geometry()->VerticiesTable()->Size());
}

TEST_F(Text, RegenerationRetiresRevivesAndKeepsUserNames)
{
	StepGenerator generator(m_document);
	CVornic3DTextGeometryGenerator::SetInstance(&generator);
	CVornicString3D* string = MakeString(L"abc");
	ASSERT_TRUE(string->RegenerateChars3D(nullptr));
	std::vector<CVornicChar3D*> chars = Chars(string);
	ASSERT_EQ(chars.size(), 3u);
	// M(row, column) with column 3 holds the translation, so M(0, 3) is x. The second glyph was
	// placed at x = 1 by StepGenerator.
	EXPECT_EQ(chars[1]->LocalTransform()->Matrix().M(0, 3), 1.0);
	// The uniformization undoes the glyph's placement: (U^-1 G0^-1 G1)^-1 from identities.
	EXPECT_EQ(chars[1]->LocalTransform()->UniformizationMatrix().M(0, 3), -1.0);
	// Passing true marks the name as the user's. It must survive the change from 'a' to 'x', while
	// the second character's automatic name follows its new letter.
	chars[0]->SetName(CVornicString(L"Mine"), true);

	// Two letters for three characters: the first two are reused and the third is retired. It
	// stays in the string and is found only when retired ones are asked for.
	string->SetString(CVornicString(L"xy"));
	ASSERT_TRUE(string->RegenerateChars3D(nullptr));
	EXPECT_EQ(Chars(string).size(), 2u);
	std::vector<CVornicChar3D*> all = Chars(string, true);
	ASSERT_EQ(all.size(), 3u);
	EXPECT_TRUE(all[2]->IsDeleted());
	EXPECT_TRUE(all[2]->DeletedByGeneration());
	// Retiring also clears the letter, and a record with letter 0 is refused on reading, as
	// CharacterNamesAndRecords checks.
	EXPECT_EQ(all[2]->Char(), 0);
	EXPECT_EQ(all[0]->Name(), CVornicString(L"Mine"));
	EXPECT_EQ(all[1]->Name(), CVornicString(L"Letter 'y'"));

	// The revived third glyph stays at G0 = G1 = T(2) with U = T(-2): (T(2) T(-2) T(2))^-1 = T(-2).
	string->SetString(CVornicString(L"wxyz"));
	ASSERT_TRUE(string->RegenerateChars3D(nullptr));
	all = Chars(string, true);
	// Three existing characters, one of them revived, plus one new one. Reviving takes precedence
	// over creating, so the new one gets order 4.
	ASSERT_EQ(all.size(), 4u);
	EXPECT_DOUBLE_EQ(all[2]->LocalTransform()->UniformizationMatrix().M(0, 3), -2.0);
	EXPECT_FALSE(all[2]->IsDeleted());
	EXPECT_EQ(all[2]->Char(), L'y');
	EXPECT_EQ(all[3]->Order(), 4u);
	EXPECT_EQ(string->String(true), CVornicString(L"wxyz"));

	// A result of the wrong size changes nothing.
	generator.m_extra = 1;
	// Four letters against five results. The call is refused and the four characters from before
	// remain.
	EXPECT_FALSE(string->RegenerateChars3D(nullptr));
	EXPECT_EQ(Chars(string).size(), 4u);
	// Without a generator, regeneration reports failure.
	CVornic3DTextGeometryGenerator::SetInstance(nullptr);
	EXPECT_FALSE(string->RegenerateChars3D(nullptr));

	// Retired characters read back as text gaps and are not stored.
	all[1]->MarkAsDeleted(true);
	// The deleted 'x' drops out of "wxyz", which shows that String(true) reads the live characters
	// and not the text last set.
	EXPECT_EQ(string->String(true), CVornicString(L"wyz"));
}

TEST_F(Text, CharacterNamesAndRecords)
{
	CVornicChar3D* c = CVornicChar3D::Create(m_document);
	struct Case
	{
		const wchar_t* text;
		bool keep;
		const wchar_t* name;
	};
	// A single character gets a descriptive name unless keep is true. Empty text, longer text and
	// kept names are taken as they are.
	for (const Case& k : {Case{L"A", false, L"Letter 'A'"}, Case{L" ", false, L"Space"}, Case{L"\t", false, L"Tap"},
			 Case{L"\n", false, L"New Line"}, Case{L"\r", false, L"New Line"}, Case{L"A", true, L"A"},
			 Case{L"", false, L""}, Case{L"ab", false, L"ab"}})
	{
		c->SetName(CVornicString(k.text), k.keep);
		EXPECT_EQ(c->Name(), CVornicString(k.name));
	}

	c->SetChar(L'Q');
	c->SetOrder(7);
	c->SetGenerationMatrix(CVornicMatrix::CreateTranslation(1, 2, 3));
	// MemoryArchive takes false for writing and true for reading. The reader is built on the
	// writer's bytes, so the record goes through memory only.
	MemoryArchive writer(false);
	ASSERT_TRUE(c->WriteIntoArchive(&writer));
	CVornicChar3D* read = CVornicChar3D::Create(m_document);
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read->ReadFromArchive(&reader));
	EXPECT_EQ(read->Char(), L'Q');
	EXPECT_EQ(read->Order(), 7u);
	EXPECT_EQ(read->GenerationMatrix().M(2, 3), 3.0);

	// Writing letter 0 succeeds; it is the reading side that rejects the record.
	c->SetChar(0);
	MemoryArchive zeroWriter(false);
	ASSERT_TRUE(c->WriteIntoArchive(&zeroWriter));
	MemoryArchive zeroReader(true, zeroWriter.Bytes());
	EXPECT_FALSE(CVornicChar3D::Create(m_document)->ReadFromArchive(&zeroReader));
}

TEST_F(Text, SettingsValuesMembersAndRecords)
{
	CVornicString3DInfo* s = CVornicString3DInfo::Create(m_document);
	// Zero and negative depths become 0.01, so the setter never leaves a string without thickness;
	// 0.5 passes unchanged.
	for (const auto& [in, out] : std::vector<std::pair<double, double>>{{0, 0.01}, {-1, 0.01}, {0.5, 0.5}})
	{
		s->SetDepth(in);
		EXPECT_DOUBLE_EQ(s->Depth(), out);
	}
	// Only 0, 1 and 2 are valid alignments. Anything outside, such as 3 or -1, becomes 1, and
	// left-justified is the same as alignment 0.
	for (const auto& [in, out] : std::vector<std::pair<int, int>>{{2, 2}, {0, 0}, {3, 1}, {7, 1}, {-1, 1}})
	{
		s->SetAlignment(in);
		EXPECT_EQ(s->Alignment(), out);
		EXPECT_EQ(s->IsLeftJustified(), out == 0);
	}
	EXPECT_EQ(s->DataMembersCount(), 3);
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	// Returns a pointer straight to the member, so the write below goes past SetDepth and its
	// lower limit.
	double* depth = static_cast<double*>(s->DataMemberSearch(1, type, name, false));
	ASSERT_NE(depth, nullptr);
	EXPECT_EQ(name, CVornicString(L"Depth"));
	*depth = -2;
	// Called with true after the member was edited, this applies the limit afterwards and turns -2
	// into 0.01.
	s->DataMemberSearch(1, type, name, true);
	EXPECT_DOUBLE_EQ(s->Depth(), 0.01);

	CVornicString3D* string = CVornicString3D::Create(m_document);
	string->SetString3DInfo(s);
	EXPECT_EQ(string->String3DInfo(), s);
	EXPECT_EQ(string->DataMembersCount(), 1 + 4);
	std::vector<CVornicString3D*> users;
	// Assigning the settings to the string also registered the string as their user; here exactly
	// one is expected.
	s->ListStrings3DReferencingThisString3DInfo(users, false);
	ASSERT_EQ(users.size(), 1u);
	s->SetAlignment(2);
	s->SetAspectRatio(1.5);

	struct Case
	{
		unsigned int version;
		int alignment;
	};
	s->SetIsLeftJustified(true);
	// Has to come after SetIsLeftJustified, because both change the alignment and the last call
	// decides. The record then holds 2.
	s->SetAlignment(2);
	// The record is written at version 13066 each time and only the reader's version changes, to
	// pick the reading path. From 13054 on the alignment comes back as 2, while 13053 and 10014
	// give 1.
	for (const Case& k : {Case{13054, 2}, Case{13053, 1}, Case{10014, 1}})
	{
		MemoryArchive writer(false);
		writer.SetVersion(13066);
		ASSERT_TRUE(s->WriteIntoArchive(&writer));
		CVornicString3DInfo* read = CVornicString3DInfo::Create(m_document);
		MemoryArchive reader(true, writer.Bytes());
		reader.SetVersion(k.version);
		ASSERT_TRUE(read->ReadFromArchive(&reader));
		EXPECT_EQ(read->Alignment(), k.alignment) << k.version;
		EXPECT_DOUBLE_EQ(read->AspectRatio(), 1.5);
		// The list of referencing strings is expected from version 10015 on, so only the 10014
		// case ends up with none.
		EXPECT_EQ(read->ReferencingStrings().size(), k.version >= 10015 ? 1u : 0u);
	}

	MemoryArchive writer(false);
	ASSERT_TRUE(string->WriteIntoArchive(&writer));
	CVornicDocument* other = CVornicDocument::Create(true);
	CVornicString3D* read = CVornicString3D::Create(other);
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read->ReadFromArchive(&reader));
	EXPECT_EQ(read->MaxOrder(), string->MaxOrder());
	EXPECT_EQ(read->NodeType(), eNodeType_ASSEMBLY);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(other);
}

TEST_F(Text, CopiesShareOrCopySettingsAndRepointCharacters)
{
	StepGenerator generator(m_document);
	CVornic3DTextGeometryGenerator::SetInstance(&generator);
	CVornicString3D* source = MakeString(L"ab");
	ASSERT_TRUE(source->RegenerateChars3D(nullptr));

	// The map is static and shared by all strings, so entries left by earlier copies are dropped
	// first.
	CVornicString3D::String3DIDsMap().clear();
	CVornicString3D* copy = source->CreateDirectCopy(m_document, false);
	EXPECT_EQ(copy->String3DInfo(), source->String3DInfo());
	EXPECT_EQ(copy->MaxOrder(), 2u);
	EXPECT_EQ(CVornicString3D::String3DIDsMap()[source->ID()], copy->ID());

	CVornicChar3D* stray = CVornicChar3D::Create(m_document);
	stray->SetOwnerString3DID(CVornicID());
	std::vector<CVornicChar3D*> chars = Chars(source);
	CVornicChar3D* charCopy = dynamic_cast<CVornicChar3D*>(chars[0]->CreateDirectCopy(m_document, false));
	ASSERT_NE(charCopy, nullptr);
	// The copy points to the same geometry object; nothing is duplicated.
	EXPECT_EQ(charCopy->Geometry(), chars[0]->Geometry());
	EXPECT_EQ(charCopy->Name(), chars[0]->Name());
	// The decal, its placement and its coordinates go with a copied character.
	CVornicDecal* decal = CVornicDecal::Create(m_document);
	CVornicTransform* placement = CVornicTransform::Create(m_document);
	CVornicTextureCoordinatesTable* decalCoordinates = CVornicTextureCoordinatesTable::Create(m_document, false);
	chars[1]->SetDecal(decal);
	chars[1]->SetDecalTransform(placement, 0);
	chars[1]->SetDecalTextureCoordinatesTable(decalCoordinates, 0);
	auto* decorated = dynamic_cast<CVornicChar3D*>(chars[1]->CreateDirectCopy(m_document, false));
	ASSERT_NE(decorated, nullptr);
	EXPECT_EQ(decorated->Decal(0), decal);
	// The transform was stored under index 0 but is looked up by the decal pointer, so both ways
	// must lead to the same entry on the copy.
	EXPECT_EQ(decorated->DecalTransform(decal), placement);
	EXPECT_EQ(decorated->DecalTextureCoordinatesTable(decal), decalCoordinates);
	EXPECT_EQ(decorated->Order(), chars[1]->Order());
	decorated->MarkAsDeleted(true);
	// Both characters are put under the copy, since the repointing below starts from that string.
	charCopy->SetParent(copy);
	stray->SetParent(copy);
	// This is a character's ID, so no string stands behind it. The repointing resets such an owner
	// to the default ID instead of keeping it.
	stray->SetOwnerString3DID(chars[1]->ID());
	CVornicString3D::ChangeChars3DOwnerStrings3D(copy);
	EXPECT_EQ(charCopy->OwnerString3DID(), copy->ID());
	EXPECT_TRUE(stray->OwnerString3DID().IsDefault());

	// Settings in the temporary document are copied into the string's own document.
	CVornicDocument* temporary = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicString3DInfo* loose = CVornicString3DInfo::Create(temporary);
	CVornicString3D* user = CVornicString3D::Create(m_document);
	user->SetString3DInfo(loose);
	ASSERT_NE(user->String3DInfo(), nullptr);
	EXPECT_NE(user->String3DInfo(), loose);
	EXPECT_EQ(user->String3DInfo()->Document(), m_document);

	// Synchronising takes the other's characters and transforms.
	CVornicString3D* mirror = MakeString(L"");
	// The mirror has empty text and was never regenerated, so the two characters found afterwards
	// can only come from the source. Their transforms are the same objects, not copies.
	mirror->SynchronizeWith(source);
	std::vector<CVornicChar3D*> mirrored = Chars(mirror);
	ASSERT_EQ(mirrored.size(), 2u);
	EXPECT_EQ(mirrored[1]->Char(), L'b');
	EXPECT_EQ(mirrored[1]->LocalTransform(), chars[1]->LocalTransform());
	EXPECT_EQ(mirror->Name(), source->Name());
}

TEST_F(Text, DocumentKeepsStringsThroughASimRecord)
{
	StepGenerator generator(m_document);
	CVornic3DTextGeometryGenerator::SetInstance(&generator);
	CVornicString3D* string = MakeString(L"abc");
	ASSERT_TRUE(string->RegenerateChars3D(nullptr));
	string->SetString(CVornicString(L"ab"));
	ASSERT_TRUE(string->RegenerateChars3D(nullptr));

	CVornicDocument* read = SavedAndReadBack();
	ASSERT_NE(read, nullptr);
	ASSERT_NE(read, m_document);
	unsigned int strings = 0;
	unsigned int chars = 0;
	// Counting starts at slot 1, and slots may be null, so the table size alone does not give the
	// number of entities.
	for (unsigned int i = 1; i < read->TableSize(eEntityType_STRING3D); ++i)
		strings += read->EntityAt(eEntityType_STRING3D, i) != nullptr;
	for (unsigned int i = 1; i < read->TableSize(eEntityType_CHAR3D); ++i)
		chars += read->EntityAt(eEntityType_CHAR3D, i) != nullptr;
	EXPECT_EQ(strings, 1u);
	CVornicString3D* readString = nullptr;
	for (unsigned int i = 1; i < read->TableSize(eEntityType_STRING3D); ++i)
		if (auto* candidate = dynamic_cast<CVornicString3D*>(read->EntityAt(eEntityType_STRING3D, i)))
			readString = candidate;
	ASSERT_NE(readString, nullptr);
	EXPECT_EQ(readString->String(true), CVornicString(L"ab"));
	ASSERT_NE(readString->String3DInfo(), nullptr);
	EXPECT_EQ(readString->String3DInfo()->Font().FontFileNormal(), CVornicString(kFont));
	// The string keeps counting the retired third character's order, so this is 3 although only
	// two characters are read back.
	EXPECT_EQ(readString->MaxOrder(), 3u);
	// The retired third character is not stored.
	EXPECT_EQ(chars, 2u);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(read);
}

TEST_F(Text, ARetiredCharacterMarkedLiveAgainIsStillNotStored)
{
	StepGenerator generator(m_document);
	CVornic3DTextGeometryGenerator::SetInstance(&generator);
	CVornicString3D* string = MakeString(L"abc");
	ASSERT_TRUE(string->RegenerateChars3D(nullptr));
	string->SetString(CVornicString(L"ab"));
	ASSERT_TRUE(string->RegenerateChars3D(nullptr));
	// An undone deletion, say, marks the retired character live without reviving it.
	ASSERT_EQ(Chars(string, true).size(), 3u);
	CVornicChar3D* retired = Chars(string, true)[2];
	ASSERT_TRUE(retired->DeletedByGeneration());
	// Clears only the deletion mark. Storing must go by more than that mark, or this character
	// would be saved and the count below would be 3.
	retired->MarkAsDeleted(false);

	CVornicDocument* read = SavedAndReadBack();
	ASSERT_NE(read, nullptr);
	unsigned int chars = 0;
	for (unsigned int i = 1; i < read->TableSize(eEntityType_CHAR3D); ++i)
		chars += read->EntityAt(eEntityType_CHAR3D, i) != nullptr;
	EXPECT_EQ(chars, 2u);
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(read);
}
