/*
 * Checks how a general material is matched to the best fitting Dravik material kind. Each property
 * has a distance from its default and a weight, textures have weights too, and a kind's score is
 * built from the properties and textures that its rule lists. The kind with the highest score
 * gives its class name as the answer. The tests follow that path upwards: distances and weights
 * first, then one material for each kind, then exact scores, a tie and the rules themselves.
 */
#include "VornicBasicGeneralMaterial.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Vornic;

namespace
{
using Property = CVornicCommonBasicMaterial::enumMaterialPropertyType;

// Create returns a raw pointer that the caller has to delete, so it is wrapped at once.
std::unique_ptr<CVornicBasicGeneralMaterial> NewMaterial()
{
	return std::unique_ptr<CVornicBasicGeneralMaterial>(CVornicBasicGeneralMaterial::Create());
}

std::string Kind(const CVornicBasicGeneralMaterial& material)
{
	return material.ApproximateToBestDravikMaterial().toStdString();
}

// Lets the tests name a property by number, including numbers such as -1 that have no enumerator,
// to see how the lookups treat them.
Property P(int kind)
{
	return static_cast<Property>(kind);
}
} // namespace

TEST(MaterialKind, DistancesFromTheDefaultsAndWeights)
{
	// A new general material lies at the common defaults except for its grey colour and its edge
	// thickness of 1.5.
	auto material = NewMaterial();
	for (int kind = 1; kind < CVornicCommonBasicMaterial::ePropertyCount; ++kind)
	{
		if (kind != CVornicCommonBasicMaterial::eEdgeThickness)
		{
			EXPECT_EQ(material->NormalizedDefaultValueDifference(P(kind)), 0.0) << kind;
		}
	}
	EXPECT_NEAR(material->NormalizedDefaultValueDifference(P(0)), 0.7, 1e-12);
	EXPECT_NEAR(material->NormalizedDefaultValueDifference(CVornicCommonBasicMaterial::eEdgeThickness), 0.005, 1e-12);
	// Numbers outside the known properties give a distance of 0 rather than an error, so they
	// cannot add to a score.
	EXPECT_EQ(material->NormalizedDefaultValueDifference(P(39)), 0.0);
	EXPECT_EQ(material->NormalizedDefaultValueDifference(P(-1)), 0.0);

	// Each distance is scaled by its own divisor.
	material->SetParameter(8, 51);
	// The divisor brings properties with different ranges to a similar size before weighting: 51
	// gives 0.5 here, while 10.45 gives 1.0 for property 17 and 5.1 gives 0.5 for property 24.
	EXPECT_NEAR(material->NormalizedDefaultValueDifference(P(8)), 0.5, 1e-12);
	material->SetParameter(17, 10.45);
	EXPECT_NEAR(material->NormalizedDefaultValueDifference(P(17)), 1.0, 1e-12);
	material->SetParameter(24, 5.1);
	EXPECT_NEAR(material->NormalizedDefaultValueDifference(P(24)), 0.5, 1e-12);
	material->SetSpecular(CVornicColor(0.31, 0.01, 0.01, 0.2), true);
	EXPECT_NEAR(material->NormalizedDefaultValueDifference(P(11)), 0.1, 1e-12);

	// A weight of 0 takes a property out of the scoring however far it is from its default.
	// Property 39 gets the same answer because it has no weight at all.
	EXPECT_EQ(CVornicCommonBasicMaterial::GetPropertyWeight(P(2)), 0.0);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetPropertyWeight(P(39)), 0.0);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetPropertyWeight(P(4)), 2.2);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetPropertyWeight(P(12)), 2.0);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetPropertyWeight(P(17)), 0.5);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetPropertyWeight(P(38)), 1.0);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetTextureWeight(static_cast<enumTextureType>(0)), 0.0);
	// This 0.5 is the whole score of the material in the last test that has nothing but a colour
	// texture. A normal map weighs 0 and so cannot sway the choice.
	EXPECT_EQ(CVornicCommonBasicMaterial::GetTextureWeight(eTextureType_COLOR), 0.5);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetTextureWeight(eTextureType_NORMAL), 0.0);
	EXPECT_EQ(CVornicCommonBasicMaterial::GetTextureWeight(eTextureType_SLOT15), 1.0);
}

// Each entry changes a fresh material just enough to tip it towards one kind. The first changes
// nothing, which makes plastic the answer for an untouched material.
TEST(MaterialKind, OneMaterialOfEachKind)
{
	struct Case
	{
		const char* kind;
		std::function<void(CVornicBasicGeneralMaterial&)> make;
	};
	const std::vector<Case> cases = {
		{"CVornicDravikPlasticMaterial", [](CVornicBasicGeneralMaterial&) {}},
		{"CVornicDravikMetalMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(5, 1.0); }},
		{"CVornicDravikEmitterMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetEmission(CVornicColor(1, 1, 1, 1), true); }},
		{"CVornicDravikDielectricMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(18, 1.0); }},
		{"CVornicDravikMatteMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(21, 1.0); }},
		{"CVornicDravikThinSSSMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(33, 1.0); }},
		{"CVornicDravikVelvetMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(38, 1.0); }},
		{"CVornicDravikMetallicPaintMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(23, 1.0); }},
		{"CVornicDravikMirrorMaterial",
			[](CVornicBasicGeneralMaterial& m) {
				// Property 5 alone gives metal, as the second case shows. It takes the low value
				// of property 4, the white colour and the specular together to put mirror ahead.
				m.SetParameter(5, 1.0);
				m.SetParameter(4, 0.05);
				m.SetColor(CVornicColor(1, 1, 1, 1), true);
				m.SetSpecular(CVornicColor(0.03, 0.03, 0.03, 1), true);
			}},
		{"CVornicDravikShinyMetalMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(31, 1.0); }},
		{"CVornicDravikThinDielectricMaterial", [](CVornicBasicGeneralMaterial& m) { m.SetParameter(24, 5.0); }},
	};
	for (const Case& c : cases)
	{
		// Made anew for each case, since settings left from an earlier one would add to the
		// scores.
		auto material = NewMaterial();
		c.make(*material);
		EXPECT_EQ(Kind(*material), c.kind);
	}
}

TEST(MaterialKind, ScoresOfTheMirrorExampleAndTies)
{
	auto mirror = NewMaterial();
	mirror->SetParameter(5, 1.0);
	mirror->SetParameter(4, 0.05);
	mirror->SetColor(CVornicColor(1, 1, 1, 1), true);
	mirror->SetSpecular(CVornicColor(0.03, 0.03, 0.03, 1), true);
	// Mirror beats metal by 0.35 (2.44 against 2.09), so a small change to a shared weight can
	// turn this material into a metal. The other two scores are well below and guard their own
	// rules.
	EXPECT_NEAR(mirror->DravikMaterialScore(CVornicString(L"CVornicDravikMirrorMaterial")), 2.44, 1e-9);
	EXPECT_NEAR(mirror->DravikMaterialScore(CVornicString(L"CVornicDravikMetalMaterial")), 2.09, 1e-9);
	EXPECT_NEAR(mirror->DravikMaterialScore(CVornicString(L"CVornicDravikMetallicPaintMaterial")), 1.175, 1e-9);
	EXPECT_NEAR(mirror->DravikMaterialScore(CVornicString(L"CVornicDravikShinyMetalMaterial")), 1.1, 1e-9);

	// The emitter's emission weighs half while its parameters 13 and 14 stay at 1.
	auto emitter = NewMaterial();
	emitter->SetEmission(CVornicColor(1, 1, 1, 1), true);
	// The name is written in lower case on purpose: the lookup of a kind ignores case.
	EXPECT_NEAR(emitter->DravikMaterialScore(CVornicString(L"cvornicdravikemittermaterial")), 1.0, 1e-12);

	// Only a colour texture: the six kinds that list slot 1 tie at 0.5 and plastic, first, wins.
	auto textured = NewMaterial();
	textured->SetTexture(CVornicString(L"wood.png"), eTextureType_COLOR);
	EXPECT_NEAR(textured->DravikMaterialScore(CVornicString(L"CVornicDravikThinSSSMaterial")), 0.5, 1e-12);
	// On equal scores the earlier kind is kept, so the order in which kinds are tried is part of
	// the behaviour and reordering them changes the answer for such materials.
	EXPECT_EQ(Kind(*textured), "CVornicDravikPlasticMaterial");

	// The metal rule weighs the index of refraction while kind 19 is at its default.
	std::map<enumTextureType, double> textures;
	std::map<Property, double> properties;
	// The rule depends on the material's present values and not only on the kind's name, so the
	// maps must be filled again after the material changes.
	mirror->FillDravikMaterialsProperties(CVornicString(L"CVornicDravikMetalMaterial"), textures, properties);
	EXPECT_EQ(properties.count(P(17)), 1u);
	EXPECT_EQ(properties.count(P(19)), 0u);
	std::map<enumTextureType, double> none;
	std::map<Property, double> nothing;
	// A name without a rule adds nothing and raises no error. Fresh maps are used because the
	// first pair already holds the metal entries.
	mirror->FillDravikMaterialsProperties(CVornicString(L"CVornicDravikGlassMaterial"), none, nothing);
	EXPECT_TRUE(none.empty());
	EXPECT_TRUE(nothing.empty());
}
