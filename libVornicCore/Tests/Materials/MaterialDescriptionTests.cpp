/*
 * Checks the material description, a value type wrapped round a general material, and the groups
 * that sort a document's materials. Description setters bring numbers into range and write them
 * both to the material and to its emulation record, and copies share nothing with their source.
 * Group tests create a document, move a material between groups and look at the result from both
 * sides, the material's group and the group's member list. The documents container is reached
 * through a static call and outlives a test, so these tests destroy their document and clear the
 * active one at the end.
 */
#include "../VornicTestPrinting.h"

#include "VornicBasicGeneralMaterial.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMaterial.h"
#include "VornicMaterialDescription.h"
#include "VornicMaterialGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace Vornic;

TEST(MaterialDescription, SettersWriteValueAndDefault)
{
	CVornicMaterialDescription description;
	description.SetDiffuse(0.2, 0.3, 0.4);
	description.SetSpecular(CVornicColor(0.5, 0.5, 0.5, 0.25));
	// Bound once and read again after later setters, so the checks in the loop hold only because
	// this refers to the living record and not to a snapshot.
	const auto& emulation = description.GeneralMaterial()->EmulationCopy();
	EXPECT_EQ(description.Diffuse(), CVornicColor(0.2, 0.3, 0.4, 1));
	EXPECT_EQ(emulation.color, CVornicColor(0.2, 0.3, 0.4, 1));
	EXPECT_EQ(emulation.specular, CVornicColor(0.5, 0.5, 0.5, 0.25));

	struct Case
	{
		double in;
		double stored;
	};
	// Values outside 0 to 1 are moved to the nearer end, so 1.7 is stored as 1 and -2 as 0. NaN
	// compares false with everything and would slip through a plain pair of comparisons, so it has
	// a case of its own and must be stored as 0.
	for (Case c : {Case{1.7, 1.0}, Case{-2, 0}, Case{0.4, 0.4}, Case{std::numeric_limits<double>::quiet_NaN(), 0}})
	{
		description.SetAlpha(c.in);
		description.SetReflectivity(c.in);
		EXPECT_EQ(description.GeneralMaterial()->Alpha(), c.stored);
		EXPECT_EQ(emulation.alpha, c.stored);
		EXPECT_EQ(description.Reflectivity(), c.stored);
		EXPECT_EQ(emulation.reflectivity, c.stored);
	}
}

// The switch hides the stored alpha without erasing it: with the switch off the answer is 1, and
// turning it on brings back the 0.3 set earlier.
TEST(MaterialDescription, AlphaAnswersOneUnlessSwitchedOn)
{
	CVornicMaterialDescription description;
	description.SetAlpha(0.3);
	// The description hands out its material as const and the switch is set on the material
	// itself, hence the cast.
	auto* general = const_cast<CVornicBasicGeneralMaterial*>(description.GeneralMaterial());
	general->SetAlphaSwitch(false);
	EXPECT_EQ(description.Alpha(), 1.0);
	general->SetAlphaSwitch(true);
	EXPECT_EQ(description.Alpha(), 0.3);
}

// Bad input is treated in two ways. Density and static friction ignore it and keep the value they
// had, while bump strength replaces it with 0. Zero is refused as a density but accepted as a
// restitution, and bump strength has no upper limit at 1, as 2.5 shows.
TEST(MaterialDescription, RangesOfBumpAndPhysics)
{
	CVornicMaterialDescription description;
	const double density = description.Density();
	description.SetDensity(0);
	description.SetDensity(-3);
	EXPECT_EQ(description.Density(), density);
	description.SetDensity(7.5);
	EXPECT_EQ(description.Density(), 7.5);
	description.SetRestitution(0);
	description.SetStaticFriction(-1);
	EXPECT_EQ(description.Restitution(), 0);
	// Compared with a fresh description rather than a written number, so the check survives a
	// change of the default.
	EXPECT_EQ(description.StaticFriction(), CVornicMaterialDescription().StaticFriction());
	description.SetBumpStrength(-4);
	EXPECT_EQ(description.BumpStrength(), 0);
	description.SetBumpStrength(2.5);
	EXPECT_EQ(description.BumpStrength(), 2.5);
	description.SetBumpStrength(std::numeric_limits<double>::quiet_NaN());
	EXPECT_EQ(description.BumpStrength(), 0);
}

TEST(MaterialDescription, TexturesAndCopies)
{
	CVornicMaterialDescription description;
	description.SetDiffuseTexture(CVornicString(L"wood.png"));
	description.SetBumpTexture(CVornicString(L"bump.png"));
	description.SetReflectionTexture(CVornicString(L"sky.hdr"));
	EXPECT_EQ(description.DiffuseTexture(), CVornicString(L"wood.png"));
	EXPECT_EQ(description.BumpTexture(), CVornicString(L"bump.png"));
	EXPECT_EQ(description.ReflectionTexture(), CVornicString(L"sky.hdr"));
	EXPECT_EQ(description.GeneralMaterial()->EmulationCopy().reflectionMap.FullFilename(false), CVornicString(L"sky.hdr"));

	CVornicMaterialDescription copy(description);
	copy.SetDiffuse(1, 0, 0);
	// The copy has a material of its own. Were it shared, the red set on the copy would show up in
	// the original as well.
	EXPECT_NE(copy.GeneralMaterial(), description.GeneralMaterial());
	EXPECT_NE(description.Diffuse(), CVornicColor(1, 0, 0, 1));
	CVornicMaterialDescription assigned;
	assigned = copy;
	EXPECT_EQ(assigned.Diffuse(), CVornicColor(1, 0, 0, 1));
	EXPECT_EQ(assigned.DiffuseTexture(), CVornicString(L"wood.png"));

	// A null material gives the same content as the default constructor. The type is compared
	// through its ordering, so equality is shown by neither being less than the other.
	CVornicMaterialDescription fromNull(nullptr);
	CVornicMaterialDescription plain;
	EXPECT_FALSE(*fromNull.GeneralMaterial() < *plain.GeneralMaterial());
	EXPECT_FALSE(*plain.GeneralMaterial() < *fromNull.GeneralMaterial());

	// The caller owns the returned material, which is why it goes straight into a unique_ptr.
	std::unique_ptr<CVornicBasicGeneralMaterial> approximation(assigned.ApproximateToVornicGeneralMaterial());
	ASSERT_NE(approximation, nullptr);
	EXPECT_EQ(approximation->Color(), CVornicColor(1, 0, 0, 1));
	// The pointer is only lent here: approximation still deletes the material at the end of the
	// test, so the description must not take it over.
	CVornicMaterialDescription fromMaterial(approximation.get());
	EXPECT_EQ(fromMaterial.Diffuse(), CVornicColor(1, 0, 0, 1));
}

// Copying a group takes its name but not its members, and the copy lives in the temporary document
// instead of the source's.
TEST(MaterialGroup, MakeCopyGoesToTheTemporaryDocument)
{
	CVornicDocument* doc = CVornicDocument::Create(true);
	CVornicMaterialGroup* group = CVornicMaterialGroup::Create(doc);
	group->SetName(CVornicString(L"Metals"));
	group->AddMaterialToGroup(CVornicMaterial::Create(doc));
	auto* copy = dynamic_cast<CVornicMaterialGroup*>(group->MakeCopy());
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->Document(), CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument());
	EXPECT_EQ(copy->Name(), CVornicString(L"Metals"));
	std::vector<CVornicMaterial*> members;
	copy->ListMaterialsWithinThisGroup(members, true);
	EXPECT_TRUE(members.empty());
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(doc);
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
}

// A material is in one group at most, so setting a new group also removes it from the old one's
// list. The steps build on each other: none, metals, woods, a group from another document, and
// none again.
TEST(MaterialGroup, MaterialsJoinAndLeaveGroups)
{
	CVornicDocument* doc = CVornicDocument::Create(true);
	CVornicMaterial* material = CVornicMaterial::Create(doc);
	CVornicMaterialGroup* metals = CVornicMaterialGroup::Create(doc);
	CVornicMaterialGroup* woods = CVornicMaterialGroup::Create(doc);
	EXPECT_EQ(material->Group(), nullptr);
	material->SetGroup(metals);
	EXPECT_EQ(material->Group(), metals);
	std::vector<CVornicMaterial*> members;
	metals->ListMaterialsWithinThisGroup(members, true);
	EXPECT_EQ(members, std::vector<CVornicMaterial*>{material});
	// Moving leaves the old group.
	material->SetGroup(woods);
	// Emptied before each listing, so the check does not depend on whether the call appends to the
	// list or replaces it.
	members.clear();
	metals->ListMaterialsWithinThisGroup(members, true);
	EXPECT_TRUE(members.empty());
	EXPECT_EQ(material->Group(), woods);
	// A group of the temporary document is copied into the material's document.
	CVornicDocument* temp = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicMaterialGroup* loose = CVornicMaterialGroup::Create(temp);
	loose->SetName(CVornicString(L"Loose"));
	material->SetGroup(loose);
	ASSERT_NE(material->Group(), nullptr);
	// The group passed in is not the one the material ends up in. Code that goes on working with
	// the group has to ask the material for it again.
	EXPECT_NE(material->Group(), loose);
	EXPECT_EQ(material->Group()->Document(), doc);
	EXPECT_EQ(material->Group()->Name(), CVornicString(L"Loose"));
	material->SetGroup(nullptr);
	members.clear();
	woods->ListMaterialsWithinThisGroup(members, true);
	EXPECT_TRUE(members.empty());

	// The description of a material carries its colour, and a description loads back.
	CVornicMaterialDescription description = material->MaterialDescription();
	description.SetDiffuse(0.25, 0.5, 0.75);
	ASSERT_TRUE(material->LoadBasicMaterial(description));
	EXPECT_EQ(material->MaterialDescription().Diffuse(), CVornicColor(0.25, 0.5, 0.75, 1));
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(doc);
	CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
}
