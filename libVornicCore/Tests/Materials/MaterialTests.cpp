/*
 * Checks textures, the general material and the material entity by setting values, reading them
 * back and sending objects through an in-memory archive at chosen version numbers. Written turns
 * an object into bytes and ReadBack feeds them to a second object, so the tests of old layouts
 * compare what survives. Two creation functions and a tagged kind serve the tests of materials
 * made by name and of blends between kinds. The entity tests run in a fixture that gives each of
 * them its own document, since materials and groups live in one.
 */
#include "../Foundation/MemoryArchive.h"

#include "Vornic3DObject.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMaterial.h"
#include "VornicMaterialGroup.h"
#include "VornicMaterialWriterInterface.h"
#include "VornicNodePath.h"
#include "VornicTexture.h"
#include "VornicVariantDictionary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

// The version must be set before the object is written, since it picks the layout. A failed write
// is reported as a test failure, but the bytes gathered so far are still returned.
template <typename T>
std::vector<uint8_t> Written(T& object, unsigned int version)
{
	MemoryArchive out(false);
	out.SetVersion(version);
	EXPECT_TRUE(object.ArchiveReadWrite(out));
	return out.Bytes();
}

// Success needs both a true result and an archive read to its last byte, so a reader that takes
// fewer bytes than the writer stored fails here even if the values look right.
template <typename T>
bool ReadBack(T& object, const std::vector<uint8_t>& bytes, unsigned int version)
{
	MemoryArchive in(true, bytes);
	in.SetVersion(version);
	return object.ArchiveReadWrite(in) && in.RemainingBytes() == 0;
}

// Goes through ParameterChanged, the path by key name, instead of the typed setters. V decides the
// type held by the variant, so passing true for a number tests a type mismatch.
template <typename V>
void SetKey(CVornicBasicMaterial& material, const wchar_t* key, V value)
{
	CVornicVariantValue variant;
	variant.PerformSetNamedValue(CVornicString(L"theValue"), value);
	material.ParameterChanged(CVornicString(key), variant);
}

// The false passed to DataMember asks for type and name without announcing a change; with true the
// call has side effects, as the texture test shows.
CVornicString MemberName(CVornicDataMembersManager& object, int index, CVornicDataMembersManager::enumDataMemberType* type = nullptr)
{
	CVornicDataMembersManager::enumDataMemberType t{};
	CVornicString name;
	object.DataMember(index, &t, &name, false);
	if (type != nullptr)
		*type = t;
	return name;
}

TEST(Texture, FileNamesPathsAndComparison)
{
	CVornicTexture texture;
	texture.SetScale(2, 3);
	texture.SetImageWidth(64);
	// With true the placement survives, so the U scale stays 2, while the image width drops from
	// 64 to -1. The later call with false puts the scale back to 1.
	texture.SetFilename(CVornicString(L"maps\\wood\\oak.png"), true);
	EXPECT_EQ(texture.Filename(), CVornicString(L"maps/wood/oak.png"));
	EXPECT_EQ(texture.UScale(), 2);
	EXPECT_EQ(texture.ImageWidth(), -1);
	texture.SetFilename(CVornicString(L"oak.png"), false);
	EXPECT_EQ(texture.UScale(), 1);

	// A path gains a closing slash so that a file name can follow it. An empty path stays empty,
	// as a lone slash would name the root folder.
	texture.SetPath(CVornicString(L"C:\\textures"));
	EXPECT_EQ(texture.Path(), CVornicString(L"C:/textures/"));
	texture.SetPath(CVornicString());
	EXPECT_TRUE(texture.Path().IsEmpty());

	// Path and run-time name take no part in comparison.
	CVornicTexture other(texture);
	other.SetPath(CVornicString(L"elsewhere"));
	other.SetRunTimeFilename(CVornicString(L"unpacked.png"));
	EXPECT_TRUE(texture == other);
	EXPECT_FALSE(texture < other || other < texture);
	other.SetOffset(0, 0.5);
	EXPECT_FALSE(texture == other);
	EXPECT_TRUE(texture < other);
	EXPECT_EQ(other.FullFilename(true), CVornicString(L"unpacked.png"));

	// The file name member requested for change resets the placement first.
	other.SetAngle(1);
	EXPECT_EQ(MemberName(other, 0), CVornicString(L"Filename"));
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	other.DataMember(0, &type, &name, true);
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_FileName);
	EXPECT_EQ(other.Angle(), 0);
	EXPECT_EQ(other.VOffset(), 0);
	EXPECT_EQ(other.Filename(), CVornicString(L"oak.png"));
	EXPECT_EQ(other.DataMembersCount(), 5);
}

TEST(Texture, RecordAndItsOffsetGate)
{
	CVornicTexture texture(CVornicString(L"a.png"));
	texture.SetAngle(0.5);
	texture.SetScale(2, 4);
	texture.SetOffset(0.25, 0.75);
	CVornicTexture current;
	ASSERT_TRUE(ReadBack(current, Written(texture, 13066), 13066));
	EXPECT_TRUE(current == texture);
	CVornicTexture old;
	// Version 10250 stores no offsets, so 0.25 reads back as the default 0, while the V scale of 4
	// is present in both layouts.
	ASSERT_TRUE(ReadBack(old, Written(texture, 10250), 10250));
	EXPECT_EQ(old.UOffset(), 0);
	EXPECT_EQ(old.VScale(), 4);
	// Below the first version nothing is stored.
	EXPECT_TRUE(Written(texture, 9999).empty());
}

TEST(Texture, SaveFullFilenameJoinsThePath)
{
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vornic-tex-" + std::to_string(::getpid()));
	std::filesystem::create_directories(dir);
	std::ofstream(dir / "wall.png") << "x";
	CVornicTexture texture(CVornicString(L"wall.png"));
	texture.SetPath(CVornicString(dir.string().c_str()));
	// The switch is static and would affect textures written by other tests, so it is turned off
	// before the expectation. The texture read back has no path of its own, so the folder can have
	// come only from the record.
	CVornicTexture::SetSaveFullFilename(true);
	CVornicTexture read;
	ReadBack(read, Written(texture, 13066), 13066);
	CVornicTexture::SetSaveFullFilename(false);
	EXPECT_EQ(read.Filename(), CVornicString((dir / "wall.png").string().c_str()));
	std::filesystem::remove_all(dir);
}

// A scene's texture is looked up beside the scene only: a name that is absolute or climbs out of its
// folder is refused and counts as missing (no name to load), even when the file it names exists.
TEST(Texture, NamesThatLeaveTheirFolderAreTreatedAsMissing)
{
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vornic-tex-confined-" + std::to_string(::getpid()));
	std::filesystem::create_directories(dir / "maps");
	// This file lies one level above the texture folder, so names that climb out point at
	// something that exists, and a refusal can't be mistaken for a failed lookup.
	std::ofstream(dir / "wall.png") << "x";
	std::ofstream(dir / "maps" / "oak.png") << "x";
	const std::string folder = (dir / "maps").string();
	// An empty expected value means refused; a bare name means allowed but not found in the
	// folder. In maps/../../wall.png the first two parts cancel out and the remaining .. leaves
	// the folder, just as ../wall.png does.
	const struct
	{
		std::string name;
		std::string expected;
	} cases[] = {
		{(dir / "wall.png").string(), ""},
		{"../wall.png", ""},
		{"maps/../../wall.png", ""},
		{"..\\wall.png", ""},
		{"\\\\server\\wall.png", ""},
		{"C:/wall.png", ""},
		{"oak.png", folder + "/oak.png"},
		{"missing.png", "missing.png"},
	};
	for (const auto& c : cases)
	{
		CVornicTexture texture(CVornicString(c.name.c_str()));
		texture.SetPath(CVornicString(folder.c_str()));
		EXPECT_EQ(texture.FullFilename(false).toStdString(), c.expected) << c.name;
		// The name itself is kept as the scene has it.
		EXPECT_FALSE(texture.Filename().IsEmpty()) << c.name;
	}
	CVornicTexture unpacked(CVornicString(L"../wall.png"));
	unpacked.SetRunTimeFilename(CVornicString(L"unpacked.png"));
	EXPECT_EQ(unpacked.FullFilename(true), CVornicString(L"unpacked.png"));
	std::filesystem::remove_all(dir);
}

// A host's writer gives the twelve operations of its format; the file's header and footer are its
// own choice (the base writes nothing for them).
TEST(MaterialWriter, AHostWriterGivesTheRecordOperationsAndMayLeaveHeaderAndFooter)
{
	// Notes the calls in order, so the expected list checks both which operations ran and their
	// sequence. WriteMaterial drives the others and returns false before writing anything if the
	// material has no general description.
	struct Recorder : CVornicMaterialWriterInterface
	{
		std::vector<std::string> calls;
		void BeginMaterial(CVornicString name) override { calls.push_back("begin " + name.toStdString()); }
		void WriteDiffuseColor(const CVornicColor&) override { calls.push_back("diffuse"); }
		void WriteAmbientColor(const CVornicColor&) override { calls.push_back("ambient"); }
		void WriteSpecularColor(const CVornicColor&) override { calls.push_back("specular"); }
		void WriteEmissiveColor(const CVornicColor&) override { calls.push_back("emissive"); }
		void WriteShininess(double) override { calls.push_back("shininess"); }
		void WriteTransparency(double) override { calls.push_back("transparency"); }
		void WriteReflectivity(double) override { calls.push_back("reflectivity"); }
		void WriteIndexOfRefraction(double) override { calls.push_back("refraction"); }
		void WriteTexture(enumTextureType slot, const CVornicTexture& texture) override
		{
			calls.push_back("texture " + std::to_string(slot) + " " + texture.Filename().toStdString());
		}
		void EndMaterial() override { calls.push_back("end"); }
		bool WriteMaterial(CVornicMaterial* material) override
		{
			CVornicBasicGeneralMaterial* general = material->BasicMaterialAsGeneralMaterial();
			if (general == nullptr)
				return false;
			BeginMaterial(material->Name());
			WriteDiffuseColor(material->DiffuseColor());
			WriteTexture(eTextureType_COLOR, general->Texture(eTextureType_COLOR, false));
			EndMaterial();
			return true;
		}
	};
	static_assert(std::is_abstract_v<CVornicMaterialWriterInterface>);
	CVornicDocument* document = CVornicDocument::Create(true);
	CVornicMaterial* material = CVornicMaterial::Create(document);
	material->SetName(CVornicString(L"Oak"));
	CVornicBasicGeneralMaterial oak;
	oak.Texture(eTextureType_COLOR, true).SetFilename(CVornicString(L"oak.png"), false);
	ASSERT_TRUE(material->LoadBasicMaterial(&oak, false));

	Recorder recorder;
	CVornicMaterialWriterInterface& writer = recorder;
	writer.WriteHeader(CVornicString(L"scene.mtl"));
	EXPECT_TRUE(writer.WriteMaterial(material));
	writer.WriteFooter();
	EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin Oak", "diffuse", "texture 1 oak.png", "end"}));
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(document);
}

TEST(GeneralMaterial, DefaultsClearAndSlotAccess)
{
	CVornicBasicGeneralMaterial m;
	EXPECT_EQ(m.Color(), CVornicColor(0.7, 0.7, 0.7, 1));
	EXPECT_EQ(m.EdgeThickness(), 1.5);
	for (auto [slot, enabled] : {std::pair{1, true}, {2, true}, {3, false}, {4, false}, {5, true}, {6, false}, {7, false}})
		EXPECT_EQ(m.IsEnabled(static_cast<enumTextureType>(slot)), enabled) << slot;
	m.SetEnabled(eTextureType_SLOT7, true);
	EXPECT_FALSE(m.IsEnabled(eTextureType_SLOT7));

	// Switching a slot off hides its texture but keeps it. Passing false respects the switch and
	// gives an empty texture, true looks past it and finds c.png, and IsTextureExist counts the
	// stored texture too.
	m.SetTexture(CVornicTexture(CVornicString(L"c.png")), eTextureType_COLOR);
	m.SetEnabled(eTextureType_COLOR, false);
	EXPECT_TRUE(m.Texture(eTextureType_COLOR, false).IsEmpty());
	EXPECT_EQ(m.Texture(eTextureType_COLOR, true).Filename(), CVornicString(L"c.png"));
	EXPECT_TRUE(m.IsTextureExist(eTextureType_COLOR));

	CVornicTexture placed(CVornicString(L"old.png"));
	placed.SetAngle(2);
	// A texture set by name must not inherit the placement of the one it replaces, so the angle of
	// 2 returns to 0. The emulation copy has its own reflection map, which must receive the same
	// change as slot 12.
	m.SetEnvironmentReflectionTexture(placed, true);
	m.SetTexture(CVornicString(L"env\\sky.hdr"), eTextureType_REFLECTION);
	EXPECT_EQ(m.Slot(12)->Filename(), CVornicString(L"env/sky.hdr"));
	EXPECT_EQ(m.EmulationCopy().reflectionMap.Filename(), CVornicString(L"env/sky.hdr"));
	EXPECT_EQ(m.EmulationCopy().reflectionMap.Angle(), 0);

	m.SetLightDepthCap(true);
	// Clear doesn't restore the constructor's values: the colour becomes black instead of 0.7 grey
	// and the edge thickness 1.0 instead of 1.5. The light depth cap keeps its setting.
	m.Clear();
	EXPECT_EQ(m.Color(), CVornicColor(0, 0, 0, 1));
	EXPECT_EQ(m.EdgeThickness(), 1.0);
	EXPECT_TRUE(m.LightDepthCap());
	EXPECT_FALSE(m.IsEnabled(eTextureType_NORMAL));
	EXPECT_FALSE(m.IsTextureExist(eTextureType_COLOR));

	std::vector<CVornicTexture*> list;
	m.ListTextures(list, false);
	EXPECT_TRUE(list.empty());
	m.ListTextures(list, true);
	EXPECT_EQ(list.size(), 15u);
}

TEST(GeneralMaterial, ReflectionAndKeys)
{
	CVornicBasicGeneralMaterial m;
	EXPECT_EQ(m.DataMembersCount(), 37);
	CVornicDataMembersManager::enumDataMemberType type{};
	EXPECT_EQ(MemberName(m, 0), CVornicString(L"Bump Map Filename"));
	EXPECT_EQ(MemberName(m, 17, &type), CVornicString(L"Color"));
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_Color);
	EXPECT_EQ(MemberName(m, 26, &type), CVornicString(L"Material Enable Light Depth Cap"));
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_Bool);
	EXPECT_EQ(MemberName(m, 31), CVornicString(L"Reflection Map"));
	EXPECT_EQ(MemberName(m, 36), CVornicString(L"Reflectivity"));

	// Alpha is limited to the range 0 to 1, so 1.5 ends as 1 and -2 as 0, and the emulation copy
	// gets the limited value. Reflectivity set by key isn't cut at 1 and keeps 2.
	SetKey(m, L"Alpha", 1.5);
	EXPECT_EQ(m.Alpha(), 1.0);
	EXPECT_EQ(m.EmulationCopy().alpha, 1.0);
	SetKey(m, L"Alpha", -2.0);
	EXPECT_EQ(m.Alpha(), 0.0);
	SetKey(m, L"Reflectivity", 2.0);
	EXPECT_EQ(m.Reflectivity(), 2.0);
	SetKey(m, L"Color", CVornicColor(1, 0, 0, 1));
	EXPECT_EQ(m.EmulationCopy().color, CVornicColor(1, 0, 0, 1));
	SetKey(m, L"EdgeColor", CVornicColor(0, 1, 0, 1));
	EXPECT_EQ(m.EdgeColor(), CVornicColor(0, 1, 0, 1));
	EXPECT_EQ(m.EmulationCopy().color, CVornicColor(1, 0, 0, 1));
	// A value of the wrong type leaves the member alone.
	SetKey(m, L"Density", true);
	EXPECT_EQ(m.Density(), 1000);
}

TEST(GeneralMaterial, OrderingIsQuantised)
{
	CVornicBasicGeneralMaterial a;
	CVornicBasicGeneralMaterial b;
	// The light depth cap takes no part in the ordering, so materials that differ in it alone are
	// equivalent as keys of a set or map.
	b.SetLightDepthCap(true);
	EXPECT_FALSE(a < b || b < a);
	b.SetParameter(CVornicCommonBasicMaterial::eRoughness, 0.5 + 1e-10);
	EXPECT_FALSE(a < b || b < a);
	b.SetParameter(CVornicCommonBasicMaterial::eRoughness, 0.5 + 1e-8);
	EXPECT_TRUE(a < b);
	EXPECT_FALSE(b < a);

	// Equivalence is transitive along a chain of values each a little more than half the
	// quantum apart, as ordered sets and maps of materials need; colours alike.
	std::vector<CVornicBasicGeneralMaterial> chain(6);
	// Neighbours differ by 0.6e-9 and the next but one by 1.2e-9. A plain tolerance of 1e-9 would
	// match 0 with 1 and 1 with 2 but not 0 with 2, which breaks the strict weak ordering that
	// std::set and std::map require. The colours repeat after three steps, so they don't simply
	// rise along with the roughness.
	for (size_t i = 0; i < chain.size(); ++i)
	{
		chain[i].SetParameter(CVornicCommonBasicMaterial::eRoughness, 0.25 + 0.6e-9 * static_cast<double>(i));
		chain[i].SetColor(CVornicColor(0.5 + 0.6e-9 * static_cast<double>(i % 3), 0.5, 0.5, 1), false);
	}
	const auto equivalent = [](const CVornicBasicGeneralMaterial& x, const CVornicBasicGeneralMaterial& y) { return !(x < y) && !(y < x); };
	for (size_t i = 0; i < chain.size(); ++i)
		for (size_t j = 0; j < chain.size(); ++j)
			for (size_t k = 0; k < chain.size(); ++k)
			{
				if (equivalent(chain[i], chain[j]) && equivalent(chain[j], chain[k]))
				{
					EXPECT_TRUE(equivalent(chain[i], chain[k])) << i << " " << j << " " << k;
				}
			}
}

TEST(GeneralMaterial, RecordGates)
{
	CVornicBasicGeneralMaterial m;
	m.SetParameter(CVornicCommonBasicMaterial::eRoughness, 0.9);
	m.SetAlpha(0.4);
	m.SetAlphaSwitch(false);
	m.ShaderHolder().SetPixelShader(CVornicString(L"px"));
	// Without the alpha switch the alpha is stored as 1.
	CVornicBasicGeneralMaterial current;
	ASSERT_TRUE(ReadBack(current, Written(m, 13066), 13066));
	EXPECT_EQ(current.Alpha(), 1.0);
	EXPECT_EQ(current.Parameter(CVornicCommonBasicMaterial::eRoughness), 0.9);
	EXPECT_EQ(current.EmulationCopy().roughness, 0.9);
	EXPECT_EQ(current.ShaderHolder().PixelShader(), CVornicString(L"px"));

	// 12000 predates the parameters of the later kinds; the emulation copy follows the colour.
	CVornicBasicGeneralMaterial old;
	// The roughness of 0.9 isn't in this layout, so the new object keeps its default of 0.5.
	ASSERT_TRUE(ReadBack(old, Written(m, 12000), 12000));
	EXPECT_EQ(old.Parameter(CVornicCommonBasicMaterial::eRoughness), 0.5);

	// Before 10317 a disabled slot is read into scratch and stays as it was.
	CVornicBasicGeneralMaterial withBump;
	withBump.SetBumpTexture(CVornicTexture(CVornicString(L"bump.png")));
	CVornicBasicGeneralMaterial target;
	target.SetEnabled(eTextureType_BUMP, false);
	target.SetBumpTexture(CVornicTexture(CVornicString(L"mine.png")));
	// The record's bump.png has to be consumed although the target's slot is off, or the fields
	// after it would be read from the wrong place. BumpTexture(true) then looks past the disabled
	// slot to show that mine.png is still there.
	ASSERT_TRUE(ReadBack(target, Written(withBump, 10300), 10300));
	EXPECT_EQ(target.BumpTexture(true).Filename(), CVornicString(L"mine.png"));

	// The layout before the common record keeps its values apart and limits them on reading.
	CVornicBasicGeneralMaterial legacy;
	legacy.SetReflectivity(1.7);
	legacy.SetParameter(CVornicCommonBasicMaterial::eBumpStrength, -1);
	legacy.SetColor(CVornicColor(0.1, 0.2, 0.3, 1), false);
	CVornicBasicGeneralMaterial fromLegacy;
	ASSERT_TRUE(ReadBack(fromLegacy, Written(legacy, 10200), 10200));
	EXPECT_EQ(fromLegacy.Reflectivity(), 1.0);
	EXPECT_EQ(fromLegacy.Parameter(CVornicCommonBasicMaterial::eBumpStrength), 0.0);
	EXPECT_EQ(fromLegacy.Color(), CVornicColor(0.1, 0.2, 0.3, 1));
	EXPECT_EQ(fromLegacy.EmulationCopy().color, CVornicColor(0.1, 0.2, 0.3, 1));

	// A truncated record fails.
	std::vector<uint8_t> bytes = Written(m, 13066);
	bytes.resize(bytes.size() / 2);
	CVornicBasicGeneralMaterial cut;
	EXPECT_FALSE(ReadBack(cut, bytes, 13066));
}

TEST(BasicMaterial, CreationBlendAndApproximation)
{
	// The caller owns the new object, hence the unique_ptr. The name asked for is the one
	// MaterialType reports, which differs from the C++ class name.
	std::unique_ptr<CVornicBasicMaterial> general(CVornicBasicMaterial::CreateBasicMaterial(CVornicString(L"CVornicGeneralMaterial")));
	ASSERT_NE(general, nullptr);
	EXPECT_EQ(general->MaterialType(), CVornicString(L"CVornicGeneralMaterial"));
	EXPECT_EQ(CVornicBasicMaterial::CreateBasicMaterial(CVornicString(L"Nobody")), nullptr);
	CVornicBasicMaterial::Destroy(nullptr);

	CVornicBasicGeneralMaterial a;
	CVornicBasicGeneralMaterial b;
	a.SetSpecular(CVornicColor(0, 0, 0, 1), true);
	b.SetSpecular(CVornicColor(1, 1, 1, 1), true);
	a.SetColor(CVornicColor(0, 0, 0, 1), true);
	b.SetColor(CVornicColor(1, 0.5, 0, 1), true);
	a.SetEnvironmentReflectionTexture(CVornicTexture(CVornicString(L"a.hdr")), true);
	b.SetEnvironmentReflectionTexture(CVornicTexture(CVornicString(L"b.hdr")), true);
	a.ShaderHolder().SetPass(1);
	// Numbers are blended as a + (b - a) * t: at 0.25 green goes from 0 towards 0.5 and gives
	// 0.125. File names can't be mixed, so the reflection map is still a's at 0.25 and already b's
	// at 0.5. The shader pass is taken from a here.
	std::unique_ptr<CVornicBasicMaterial> blended(CVornicBasicMaterial::Interpolate(&a, &b, 0.25));
	auto* m = dynamic_cast<CVornicBasicGeneralMaterial*>(blended.get());
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->Specular(), CVornicColor(0.25, 0.25, 0.25, 1));
	EXPECT_EQ(m->Color(), CVornicColor(0.25, 0.125, 0, 1));
	EXPECT_EQ(m->Slot(12)->Filename(), CVornicString(L"a.hdr"));
	EXPECT_EQ(m->ShaderHolder().Pass(), 1u);
	std::unique_ptr<CVornicBasicMaterial> late(CVornicBasicMaterial::Interpolate(&a, &b, 0.5));
	EXPECT_EQ(static_cast<CVornicBasicGeneralMaterial*>(late.get())->Slot(12)->Filename(), CVornicString(L"b.hdr"));
	EXPECT_EQ(a.Interpolate(nullptr, 0.5, true), nullptr);

	// Texture placements blend too, in U and V alike, for the colour texture and the bump map.
	for (enumTextureType type : {eTextureType_COLOR, eTextureType_BUMP})
	{
		// Both ends share a file name, so the offset is what differs. U runs from 0 to 1 and V
		// from 0 to 2, and the unequal ends would reveal a V blended from the U values.
		CVornicTexture start(CVornicString(L"c.png"));
		CVornicTexture end(CVornicString(L"c.png"));
		end.SetOffset(1, 2);
		a.SetTexture(start, type);
		b.SetTexture(end, type);
	}
	std::unique_ptr<CVornicBasicMaterial> placed(CVornicBasicMaterial::Interpolate(&a, &b, 0.5));
	for (enumTextureType type : {eTextureType_COLOR, eTextureType_BUMP})
	{
		const CVornicTexture& texture = static_cast<CVornicBasicGeneralMaterial*>(placed.get())->Texture(type, true);
		EXPECT_DOUBLE_EQ(texture.UOffset(), 0.5) << type;
		EXPECT_DOUBLE_EQ(texture.VOffset(), 1.0) << type;
	}

	CVornicBasicGeneralMaterial wild;
	wild.SetParameter(CVornicCommonBasicMaterial::eIndexOfRefraction, 0.5);
	wild.SetParameter(13, 250);
	wild.SetParameter(23, 25);
	wild.SetDensity(-3);
	// Values out of range move to the nearest limit, such as 0.5 to 1 for the index of refraction
	// and 250 to 100 for parameter 13. The negative density becomes the default 1000 instead of
	// being cut at 0. The qualified name runs the common base's version without virtual dispatch.
	std::unique_ptr<CVornicBasicGeneralMaterial> g(wild.CVornicCommonBasicMaterial::ApproximateToVornicGeneralMaterial());
	EXPECT_EQ(g->Parameter(CVornicCommonBasicMaterial::eIndexOfRefraction), 1.0);
	EXPECT_EQ(g->Parameter(13), 100.0);
	EXPECT_EQ(g->Parameter(23), 10.0);
	EXPECT_EQ(g->Density(), 1000.0);
}

namespace
{

// A kind of the common model other than the general material, told apart by its tag.
class TaggedMaterial : public CVornicCommonBasicMaterial
{
public:
	explicit TaggedMaterial(int tag) : m_tag(tag) {}
	CVornicString MaterialType() const override { return CVornicString(L"TaggedMaterial"); }
	CVornicBasicMaterial* CreateCopy() const override { return new TaggedMaterial(*this); }
	int m_tag;
};

// Answers null for a name that isn't its own. The tag, 1 here and 2 in the second function, tells
// which of them made the object; the one registered first wins.
CVornicBasicMaterial* CreateFirstTagged(CVornicString& name)
{
	return name == CVornicString(L"TaggedMaterial") ? new TaggedMaterial(1) : nullptr;
}

CVornicBasicMaterial* CreateSecondTagged(CVornicString& name)
{
	return name == CVornicString(L"TaggedMaterial") ? new TaggedMaterial(2) : nullptr;
}

} // namespace

TEST(BasicMaterial, RegisteredKindsAndBlendsAcrossKinds)
{
	// A function-local static is initialised once per process, so repeating the test doesn't
	// register the functions again.
	static const bool registered = [] {
		CVornicBasicMaterial::RegisterBasicMaterialCreationFunction(&CreateFirstTagged);
		CVornicBasicMaterial::RegisterBasicMaterialCreationFunction(&CreateSecondTagged);
		return true;
	}();
	ASSERT_TRUE(registered);
	std::unique_ptr<CVornicBasicMaterial> created(CVornicBasicMaterial::CreateBasicMaterial(CVornicString(L"TaggedMaterial")));
	auto* tagged = dynamic_cast<TaggedMaterial*>(created.get());
	ASSERT_NE(tagged, nullptr);
	EXPECT_EQ(tagged->m_tag, 1);

	// Across kinds the blend runs from a to a's kind wearing the midway look, then from b's kind
	// wearing it to b.
	TaggedMaterial a(7);
	a.SetSpecular(CVornicColor(0, 0, 0, 1), true);
	CVornicBasicGeneralMaterial b;
	b.SetSpecular(CVornicColor(1, 1, 1, 1), true);
	struct Case
	{
		double t;
		bool taggedKind;
		double specular;
	};
	// At exactly 0.5 the kind is still a's, and after it b's. At 0.75 the second half is half
	// done: b's kind goes from the midway specular of 0.5 towards 1, which gives 0.75.
	for (const Case& c : {Case{0.0, true, 0.0}, Case{0.25, true, 0.0}, Case{0.5, true, 0.5}, Case{0.75, false, 0.75}, Case{1.0, false, 1.0}})
	{
		std::unique_ptr<CVornicBasicMaterial> blended(CVornicBasicMaterial::Interpolate(&a, &b, c.t));
		ASSERT_NE(blended, nullptr) << c.t;
		EXPECT_EQ(dynamic_cast<TaggedMaterial*>(blended.get()) != nullptr, c.taggedKind) << c.t;
		auto* common = dynamic_cast<CVornicCommonBasicMaterial*>(blended.get());
		ASSERT_NE(common, nullptr);
		EXPECT_DOUBLE_EQ(common->Specular().R(), c.specular) << c.t;
		// Even at t = 0 the result must be a new object, because the unique_ptr deletes it and a
		// lives on the stack.
		EXPECT_NE(blended.get(), &a);
	}
}

TEST(BasicMaterial, HandleRecord)
{
	// An empty handle takes a single byte, yet reading it back gives a general material and not
	// null, so the reader ends up with a description to work with.
	CVornicBasicMaterialPtr empty;
	MemoryArchive out(false);
	ASSERT_TRUE(empty.WriteIntoArchive(&out));
	EXPECT_EQ(out.Bytes().size(), 1u);
	CVornicBasicMaterialPtr read;
	MemoryArchive in(true, out.Bytes());
	ASSERT_TRUE(read.ReadFromArchive(&in));
	ASSERT_NE(read.Material(), nullptr);
	EXPECT_EQ(read.Material()->MaterialType(), CVornicString(L"CVornicGeneralMaterial"));
	EXPECT_EQ(read.DataMembersCount(), 1);
	EXPECT_EQ(MemberName(read, 0), CVornicString(L"Basic Material"));

	auto* held = new CVornicBasicGeneralMaterial();
	held->SetColor(CVornicColor(0.5, 0, 0, 1), true);
	CVornicBasicMaterialPtr full;
	full.SetMaterial(held);
	MemoryArchive out2(false);
	ASSERT_TRUE(full.WriteIntoArchive(&out2));
	// A number follows the handle's record. If the reader took too few or too many bytes, the
	// value loaded afterwards would not be 77. ReadWrite stores or loads depending on how the
	// archive was opened.
	unsigned int trailer = 77;
	out2.ReadWrite(trailer);
	MemoryArchive in2(true, out2.Bytes());
	ASSERT_TRUE(read.ReadFromArchive(&in2));
	EXPECT_EQ(static_cast<CVornicBasicGeneralMaterial*>(read.Material())->Color(), CVornicColor(0.5, 0, 0, 1));
	unsigned int after = 0;
	ASSERT_TRUE(in2.ReadWrite(after));
	EXPECT_EQ(after, 77u);
	// The material read from the archive and the one written are separate objects, and both are
	// destroyed by hand.
	CVornicBasicMaterial::Destroy(read.Material());
	CVornicBasicMaterial::Destroy(held);
}

class MaterialEntity : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	// The document is destroyed through its container, and the active document is cleared
	// afterwards so that it can't go on pointing at a destroyed one.
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	CVornicDocument* m_doc = nullptr;
};

TEST_F(MaterialEntity, NamesUsersAndCopies)
{
	CVornicMaterial* material = CVornicMaterial::Create(m_doc);
	EXPECT_EQ(material->Name().toStdString(), "Material-1");
	EXPECT_TRUE(material->IsVornicGeneralMaterial());
	EXPECT_EQ(material->EntityTypeName(), CVornicString(L"Material"));

	CVornic3DObject* shown = CVornic3DObject::Create(m_doc);
	CVornic3DObject* hidden = CVornic3DObject::Create(m_doc);
	CVornic3DObject* gone = CVornic3DObject::Create(m_doc);
	for (CVornic3DObject* object : {shown, hidden, gone})
		object->SetMaterial(material);
	hidden->Hide();
	gone->MarkAsDeleted(true);
	// The first flag leaves out deleted objects and the second hidden ones: 3 users, then 2
	// without the deleted one, then 1 without the hidden one as well.
	EXPECT_EQ(material->NumberOfObjectsReferencingThisMaterial(false, false), 3u);
	EXPECT_EQ(material->NumberOfObjectsReferencingThisMaterial(true, false), 2u);
	EXPECT_EQ(material->NumberOfObjectsReferencingThisMaterial(true, true), 1u);
	std::vector<CVornicNodePath> paths;
	material->GetObjectsReferencingThisMaterial(paths, true, false);
	EXPECT_EQ(paths.size(), 2u);

	CVornicMaterial* other = CVornicMaterial::Create(m_doc);
	// Hidden and deleted users move over too, so the other material ends up with 3 and this one
	// with none.
	material->ReplaceWith(other);
	EXPECT_EQ(material->NumberOfObjectsReferencingThisMaterial(false, false), 0u);
	EXPECT_EQ(other->NumberOfObjectsReferencingThisMaterial(false, false), 3u);

	// A copy in the temporary document answers the unique name of its source.
	CVornicMaterial* copy = material->CreateCopy(nullptr);
	EXPECT_EQ(copy->Document(), CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	EXPECT_EQ(copy->UniqueName(), material->UniqueName());
	EXPECT_EQ(copy->NumberOfObjectsReferencingThisMaterial(false, false), 0u);
	// Copied into an ordinary document again, the material answers its own entity's name; the
	// qualified call reaches the base version for comparison.
	CVornicMaterial* back = copy->CreateCopy(m_doc);
	EXPECT_EQ(back->UniqueName(), back->CVornicEntity::UniqueName());

	CVornicString unknown(L"Nobody");
	EXPECT_EQ(CVornicMaterial::CreateMaterial(unknown, m_doc), nullptr);
	EXPECT_FALSE(material->LoadBasicMaterial(nullptr, false));
	// The entity exposes its description's members.
	EXPECT_EQ(material->DataMembersCount(), 37);
}

} // namespace

namespace
{

// The record an old file keeps for a material: its group by name, not by ID.
std::vector<uint8_t> LegacyRecord(CVornicMaterial& material, const wchar_t* groupName)
{
	// This must match the version the test sets on its reading archive, since the reader chooses
	// the layout by it.
	constexpr unsigned int kVersion = 10030;
	MemoryArchive out(false);
	out.SetVersion(kVersion);
	CVornicString name(groupName);
	CVornicString source;
	unsigned int users = 0;
	bool flag = false;
	bool hidden = false;
	// The order of the chain is the layout, and && keeps it from left to right and stops at the
	// first failure. The entity part comes from the base class's method, because the material's
	// own would write more than that part.
	EXPECT_TRUE(material.CVornicEntity::WriteIntoArchive(&out) && out.ReadWrite(name) && out.ReadWrite(source) &&
		out.ReadWrite(users) && out.ReadWrite(flag) && WriteTypedBasicMaterial(&out, material.BasicMaterial()) && out.ReadWrite(hidden));
	return out.Bytes();
}

TEST_F(MaterialEntity, OldFilesShareOneGroupPerNameAndDocument)
{
	CVornicMaterial* first = CVornicMaterial::Create(m_doc);
	CVornicMaterial* second = CVornicMaterial::Create(m_doc);
	CVornicMaterial* painted = CVornicMaterial::Create(m_doc);
	// Two records carry the empty name and one carries Paint. The empty name counts like any
	// other: it leads to a group, which both materials share.
	const std::pair<CVornicMaterial*, const wchar_t*> records[] = {{first, L""}, {second, L""}, {painted, L"Paint"}};
	for (const auto& [material, group] : records)
	{
		std::vector<uint8_t> bytes = LegacyRecord(*material, group);
		MemoryArchive in(true, bytes);
		in.SetVersion(10030);
		ASSERT_TRUE(material->ReadFromArchive(&in));
		EXPECT_EQ(in.RemainingBytes(), 0u);
	}
	ASSERT_NE(first->Group(), nullptr);
	EXPECT_EQ(first->Group(), second->Group());
	EXPECT_EQ(first->Group()->Name(), CVornicString(L""));
	ASSERT_NE(painted->Group(), nullptr);
	EXPECT_NE(painted->Group(), first->Group());
	EXPECT_EQ(painted->Group()->Name(), CVornicString(L"Paint"));
	std::vector<CVornicMaterial*> members;
	first->Group()->ListMaterialsWithinThisGroup(members, true);
	EXPECT_EQ(members.size(), 2u);

	// A document whose groups were removed since gets a new group for the name (after the
	// table's default entry).
	m_doc->ClearTable(eEntityType_MATERIAL_GROUP);
	std::vector<uint8_t> bytes = LegacyRecord(*second, L"");
	MemoryArchive in(true, bytes);
	in.SetVersion(10030);
	ASSERT_TRUE(second->ReadFromArchive(&in));
	ASSERT_NE(second->Group(), nullptr);
	std::vector<CVornicMaterialGroup*> groups;
	m_doc->ListEntities(groups);
	ASSERT_EQ(groups.size(), 2u);
	EXPECT_EQ(groups[1], second->Group());
}

} // namespace
