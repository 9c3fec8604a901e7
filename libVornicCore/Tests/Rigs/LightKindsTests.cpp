/*
 * Tests what the light kinds share and where they differ: archive records, interpolation, lookup
 * of data members by index, power conversion and creation by name. Spot lights get the closest
 * look because they add a blend and a cone angle to the basic light, while point lights serve as
 * the plain counterpart. Each test builds its own lights, and no state passes between tests.
 */
#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"

#include "VornicBasicLight.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

TEST(LightKinds, SpotRecordCarriesBlendAndConeAngle)
{
	CVornicBasicSpotLight spot;
	spot.SetBlend(0.9);
	spot.SetConeAngle(42);
	// Written and read with the same converter, so the value 7 can be compared exactly below.
	spot.SetLightPower(7, eLightConverter_NONE);
	MemoryArchive out(false);
	ASSERT_TRUE(spot.WriteIntoArchive(&out));

	CVornicBasicPointLight point;
	MemoryArchive pointOut(false);
	ASSERT_TRUE(point.WriteIntoArchive(&pointOut));
	// The spot record is the point (basic) record plus two doubles.
	EXPECT_EQ(out.Bytes().size(), pointOut.Bytes().size() + 16);

	MemoryArchive in(true, out.Bytes());
	CVornicBasicSpotLight read;
	ASSERT_TRUE(read.ReadFromArchive(&in));
	EXPECT_EQ(read.Blend(), 0.9);
	EXPECT_EQ(read.ConeAngle(), 42.0);
	EXPECT_EQ(read.LightPower(eLightConverter_NONE), 7.0);

	// An 8-byte value at the end is cut short by 1 missing byte; 9 remove it whole and reach into
	// the one before. Neither may pass as a complete record.
	for (size_t drop : {1u, 9u})
	{
		std::vector<uint8_t> bytes = out.Bytes();
		bytes.resize(bytes.size() - drop);
		MemoryArchive shortIn(true, bytes);
		CVornicBasicSpotLight broken;
		EXPECT_FALSE(broken.ReadFromArchive(&shortIn)) << drop;
	}
}

TEST(LightKinds, InterpolateSameKindOnly)
{
	CVornicBasicPointLight point;
	CVornicBasicSpotLight a, b;
	// Different kinds have no common set of values to blend, so the result is null in either
	// direction, just as it is for a null partner.
	EXPECT_EQ(point.Interpolate(&a, 0.5), nullptr);
	EXPECT_EQ(a.Interpolate(&point, 0.5), nullptr);
	EXPECT_EQ(a.Interpolate(nullptr, 0.5), nullptr);

	a.SetLightColor(CVornicColor(0.2, 0.4, 0.6, 1));
	a.SetLightPower(10, eLightConverter_1);
	a.SetBlend(0.1);
	a.SetConeAngle(20);
	a.SetCastShadows(false);
	b.SetLightColor(CVornicColor(0.4, 0.4, 0.2, 0));
	b.SetLightPower(30, eLightConverter_1);
	b.SetBlend(0.3);
	b.SetConeAngle(60);
	b.SetBoundingBox(CVornicBoundingBox(CVornic3DVertex(-1, -1, -1), CVornic3DVertex(3, 3, 3)));

	// The caller owns the light that Interpolate returns.
	std::unique_ptr<CVornicBasicLight> start(a.Interpolate(&b, 0));
	auto* s = dynamic_cast<CVornicBasicSpotLight*>(start.get());
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->LightColor(), a.LightColor());
	EXPECT_NEAR(s->LightPower(eLightConverter_1), 10, 1e-12);
	EXPECT_EQ(s->Blend(), 0.1);
	EXPECT_EQ(s->ConeAngle(), 20.0);
	// Even at t = 0 the box reaches b's corner at 3, so it does not follow t as the other values
	// do.
	EXPECT_EQ(s->BoundingBox().Max().X(), 3.0);
	// The shadow flag is the constructor's, not either input's.
	EXPECT_TRUE(s->CastShadows());

	// No clamping: t = 2 extrapolates.
	std::unique_ptr<CVornicBasicLight> beyond(a.Interpolate(&b, 2));
	auto* e = static_cast<CVornicBasicSpotLight*>(beyond.get());
	// Each value is a + t * (b - a): 10 + 2 * 20 = 50 for the power, 20 + 2 * 40 = 100 for the
	// angle and 1 + 2 * (0 - 1) = -1 for alpha.
	EXPECT_NEAR(e->LightPower(eLightConverter_1), 50, 1e-9);
	EXPECT_NEAR(e->Blend(), 0.5, 1e-12);
	EXPECT_NEAR(e->ConeAngle(), 100, 1e-12);
	EXPECT_NEAR(e->LightColor().A(), -1, 1e-12);
}

TEST(LightKinds, DataMembersByKind)
{
	struct Case
	{
		int index;
		const wchar_t* name; // null: nothing
	};
	CVornicBasicSpotLight spot;
	// The spot's own members follow the two basic ones, and the first index past the end gives
	// null.
	for (const Case& c : {Case{0, L"Color"}, Case{1, L"Power"}, Case{2, L"Blend"}, Case{3, L"ConeAngle"}, Case{4, nullptr}})
	{
		CVornicDataMembersManager::enumDataMemberType type{};
		CVornicString name;
		void* address = spot.DataMemberSearch(c.index, type, name, false);
		if (c.name == nullptr)
		{
			EXPECT_EQ(address, nullptr) << c.index;
			continue;
		}
		EXPECT_NE(address, nullptr) << c.index;
		EXPECT_EQ(name, CVornicString(c.name));
	}
	CVornicDataMembersManager::enumDataMemberType type{};
	CVornicString name;
	spot.SetBlend(0.7);
	// The address points at the light's live member, so it shows the value just set, and the
	// reported type tells the caller how to cast it.
	EXPECT_EQ(*static_cast<double*>(spot.DataMemberSearch(2, type, name, false)), 0.7);
	EXPECT_EQ(type, CVornicDataMembersManager::eDataMemberType_Double);

	CVornicBasicPointLight point;
	EXPECT_EQ(point.DataMembersCount(), 2);
	// A point light stops after Color and Power, so index 2, the spot's Blend, finds nothing here.
	EXPECT_EQ(point.DataMemberSearch(2, type, name, false), nullptr);
	CVornicBasicSunLight sun;
	// A sun light exposes no members by index, not even the colour and power that the other kinds
	// offer.
	for (int index : {0, 1, 2})
		EXPECT_EQ(sun.DataMemberSearch(index, type, name, false), nullptr) << index;
}

TEST(LightKinds, ConversionTablesAndClear)
{
	CVornicBasicPointLight point;
	CVornicBasicSpotLight spot;
	for (int converter : {0, 7, -1})
	{
		// Starting from 0 and 5 makes the check fail if the call leaves either output untouched;
		// the expected result is the identity, factor 1 and offset 0.
		double factor = 0, offset = 5;
		point.GetConversionParameters(static_cast<LightConverter>(converter), factor, offset);
		EXPECT_EQ(factor, 1.0);
		EXPECT_EQ(offset, 0.0);
		factor = 0;
		offset = 5;
		spot.GetConversionParameters(static_cast<LightConverter>(converter), factor, offset);
		EXPECT_EQ(factor, 1.0);
		EXPECT_EQ(offset, 0.0);
	}
	double pf = 0, sf = 0, offset = 0;
	point.GetConversionParameters(eLightConverter_6, pf, offset);
	spot.GetConversionParameters(eLightConverter_6, sf, offset);
	// The same converter has a different factor for each kind, so a conversion must be asked of
	// the light it is meant for.
	EXPECT_EQ(pf, 0.014400768040962185);
	EXPECT_EQ(sf, 0.02000106672355859);
	spot.GetConversionParameters(eLightConverter_3, sf, offset);
	EXPECT_EQ(sf, 9.211);

	// All four values are moved away from their defaults first, so that Clear has something to
	// restore in each.
	spot.SetBlend(0.9);
	spot.SetConeAngle(5);
	spot.SetLightColor(CVornicColor(0, 0, 0, 0));
	spot.SetLightPower(40, eLightConverter_2);
	spot.Clear();
	EXPECT_EQ(spot.Blend(), 0.5);
	EXPECT_EQ(spot.ConeAngle(), 30.0);
	EXPECT_EQ(spot.LightColor(), CVornicColor(1, 1, 1, 1));
	EXPECT_EQ(spot.LightPower(eLightConverter_NONE), 1.0);

	// Names are those the light factory maps back to each kind.
	for (CVornicBasicLight* light : {static_cast<CVornicBasicLight*>(&point), static_cast<CVornicBasicLight*>(&spot)})
	{
		std::unique_ptr<CVornicBasicLight> made(CVornicBasicLight::CreateBasicLight(light->LightType()));
		ASSERT_NE(made, nullptr);
		// typeid on the dereferenced pointers compares the actual classes, not the common base
		// type they are held by.
		EXPECT_EQ(typeid(*made), typeid(*light));
	}
	EXPECT_EQ(CVornicBasicSunLight().LightType(), CVornicString(L"CVornicBasicSunLight"));
}

} // namespace
