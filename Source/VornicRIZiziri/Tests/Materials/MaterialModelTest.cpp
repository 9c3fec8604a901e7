// The typed material model as tables: type names and masters, the JSON form both ends of a late join
// use, run-time type conversion, the material actor's parameter events on one machine and its texture
// files in the scene's resources.
#include "Async/TaskGraphInterfaces.h"
#include "../LuaHelpers/FinishedRuns.h"
#include "../Play/PlayTestWorld.h"

#include "Dom/JsonObject.h"
#include "Engine/Texture2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "HAL/FileManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicVRPackageManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Misc/OutputDeviceMemory.h"
#include "Misc/Paths.h"
#include "PhysicalMaterials/PhysicalMaterial.h"
#include "Tests/GameThreadPump.h"

#include <cstdlib>
#include <filesystem>
#include <limits>

using namespace VornicPlayTests;

namespace
{
	using EType = EVornicMaterialType;

	// Each test runs in a play world of its own, with the GameState's UVornicData as the registry
	// of masters by name. Make and Actor build materials on those masters. The static readers
	// answer -1, or a colour of four -1s, for a value the material does not hold, so a test can
	// tell "not set" from a stored 0.
	class MaterialModelTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			Data = World->GameState->GetVornicData();
			// A fatal failure in SetUp keeps gtest from running the test body, so the tests use
			// Data without checking it again.
			ASSERT_NE(Data, nullptr);
			ASSERT_NE(Data->GetUnrealMaterial(TEXT("Default")), nullptr) << "the master table is filled when play begins";
		}

		UVornicBasicMaterial* Make(EType Type, const TCHAR* Master)
		{
			UVornicBasicMaterial* Material = UVornicBasicMaterial::Create(Type, Data->GetUnrealMaterial(Master), World->GameState);
			// The parent pointer and ParentMaterialName are two separate records and can differ: a
			// material without a light map that is moved onto GeneralMaterialTranslucent still
			// carries the name "Default". Tests that care therefore check both.
			Material->ParentMaterialName = Master;
			return Material;
		}
		// Writes the material and reads it back as a new one.
		UVornicBasicMaterial* RoundTrip(const UVornicBasicMaterial* Material)
		{
			// The trip goes through the JSON object in memory, never through text, so no number is
			// rounded by printing. A null result means the reader refused the object.
			return FVornicMaterialUtils::FromJsonObject(FVornicMaterialUtils::ToJsonObject(Material), Data, World->GameState);
		}
		static float Scalar(const UVornicBasicMaterial* Material, const TCHAR* Name)
		{
			float Value = -1.f;
			// An override is a value stored on the instance itself. One that merely shows through
			// from the master reads as -1 here, and so does an absent material.
			return Material && Material->GetScalarOverride(Name, Value) ? Value : -1.f;
		}
		// GetValue<float> expects the variant to hold a float, so this reader is for extras stored
		// as floats; ExtraColor checks the variant's type first and can be pointed at anything.
		static float ExtraFloat(const UVornicBasicMaterial* Material, const TCHAR* Name)
		{
			FVariant Value;
			return Material && Material->GetExtraParam(Name, Value) ? Value.GetValue<float>() : -1.f;
		}
		// Unlike Scalar, this reader does not check for null: the material must exist.
		static FLinearColor Vector(const UVornicBasicMaterial* Material, const TCHAR* Name)
		{
			FLinearColor Value(-1, -1, -1, -1);
			Material->GetVectorOverride(Name, Value);
			return Value;
		}
		static FLinearColor ExtraColor(const UVornicBasicMaterial* Material, const TCHAR* Name)
		{
			FVariant Value;
			return Material && Material->GetExtraParam(Name, Value) && Value.GetType() == EVariantTypes::LinearColor ? Value.GetValue<FLinearColor>()
																												  : FLinearColor(-1, -1, -1, -1);
		}
		// A material actor holding a basic material of Type on its usual opaque master.
		AVornicMaterial* Actor(EType Type)
		{
			// Alpha 1 with neither mask nor legacy leads to the opaque master. The flag only
			// receives the call's second answer and is not used further.
			bool bTranslucent = false;
			const FString Master = FVornicMaterialUtils::GetMaterialParent(Type, 1.f, false, bTranslucent, false);
			AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
			// The guid lies in the main package. The copy test depends on that, because a copy
			// takes over its source's PackageID.
			Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(Type, Data->GetUnrealMaterial(Master), Material);
			Basic->ParentMaterialName = Master;
			// Setting the basic material through the actor also gives it a physical material,
			// which a plain assignment to the member would not. With false as the second argument
			// the actor's bChanged stays clear, and the tests on that flag start from there.
			Material->SetBasicMaterial(Basic, false);
			return Material;
		}
		static FLinearColor Vector(const AVornicMaterial* Material, const TCHAR* Name)
		{
			FLinearColor Value(-1, -1, -1, -1);
			Material->BasicMaterial->GetVectorOverride(Name, Value);
			return Value;
		}
		static float Scalar(const AVornicMaterial* Material, const TCHAR* Name) { return Scalar(Material->BasicMaterial, Name); }
		FString Parent(const UVornicBasicMaterial* Material) const
		{
			// An absent material or a missing parent gives an empty string, so a wrong parent
			// shows up as a failed text comparison instead of a null access.
			return Material && Material->Parent ? Material->Parent->GetName() : FString();
		}

		std::unique_ptr<FPlayWorld> World;
		// Borrowed from the GameState of World, so it must not be used once World is gone.
		UVornicData* Data = nullptr;
	};

	void ExpectColor(const FLinearColor& Actual, const FLinearColor& Expected)
	{
		// The tolerance of 1e-5 is there for colours that were multiplied on the way, such as an
		// ambient of 0.3 times the base colour.
		EXPECT_TRUE(Actual.Equals(Expected, 1e-5f)) << TCHAR_TO_UTF8(*Actual.ToString()) << " for " << TCHAR_TO_UTF8(*Expected.ToString());
	}
}

TEST_F(MaterialModelTest, EveryTypeChoosesItsMasterByOpacityAndMask)
{
	struct FCase
	{
		EType Type;
		float Alpha;
		bool bMask;
		bool bLegacy;
		const TCHAR* Master;
		bool bTranslucent;
	};
	// A mask takes precedence over the alpha: Default at 0.5 goes to MaskMaterial instead of
	// DefaultTranslucent, and a mirror at alpha 1 still becomes translucent. Velvet at 0.5 stays
	// on the Default master but reports translucency all the same, and a light-baked material
	// ignores its mask.
	const FCase Cases[] = {
		{EType::eVornicDefault, 1.f, false, false, TEXT("Default"), false},
		{EType::eVornicDefault, 0.5f, false, false, TEXT("DefaultTranslucent"), true},
		{EType::eVornicDefault, 0.5f, true, false, TEXT("MaskMaterial"), true},
		{EType::eVornicMirror, 1.f, true, false, TEXT("MirrorTranslucent"), true},
		{EType::eVornicMirror, 1.f, true, true, TEXT("MirrorLegacyTranslucent"), true},
		{EType::eVornicGlass, 0.5f, false, false, TEXT("Glass"), true},
		{EType::eVornicVelvet, 0.5f, false, false, TEXT("Default"), true},
		{EType::eVornicLightBake, 1.f, true, false, TEXT("Default"), false},
		{EType::eVornicMetallicPaint, 0.3f, false, false, TEXT("M_NewMetallicTranslucent"), true},
		{EType::eVornicOpenWater, 1.f, false, false, TEXT("M_OpenWater_Master_Inst"), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FVornicMaterialUtils::GetMaterialTypeName(Case.Type)));
		// The flag starts as the opposite of the expected answer, so a call that forgets to write
		// it fails.
		bool bTranslucent = !Case.bTranslucent;
		const FString Master = FVornicMaterialUtils::GetMaterialParent(Case.Type, Case.Alpha, Case.bMask, bTranslucent, Case.bLegacy);
		EXPECT_EQ(Master, Case.Master);
		EXPECT_EQ(bTranslucent, Case.bTranslucent);
		EXPECT_NE(Data->GetUnrealMaterial(Master), nullptr) << "the registry holds every chosen master";
	}

	// Names come back as types, ignoring case; anything else is Default.
	for (int32 Value = 0; Value <= int32(EType::eVornicVideo); ++Value)
	{
		// The loop treats the enum as running without gaps from 0 to eVornicVideo. A type placed
		// after that one is covered only when the loop's bound moves with it.
		const EType Type = EType(Value);
		EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeFromName(FVornicMaterialUtils::GetMaterialTypeName(Type)), Type);
	}
	EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeFromName(TEXT("metallicpaint")), EType::eVornicMetallicPaint);
	EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeFromName(TEXT("Chrome")), EType::eVornicDefault);
	EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeFromName(TEXT("")), EType::eVornicDefault);
	// The two directions fall back differently: an unknown name becomes Default, whereas a value
	// outside the enum has an empty name.
	EXPECT_EQ(FVornicMaterialUtils::GetMaterialTypeName(EType(99)), TEXT(""));
}

// The registry holds the 21 plain masters and 16 clipping variants; the translucent and masked
// variants and every clipping asset are instances.
TEST_F(MaterialModelTest, TheRegistryHoldsEveryMasterOfItsKind)
{
	// The plain masters that are instances. The check in the loop is an equality, so it fails both
	// for a listed master that is a plain material and for an unlisted one that is an instance. A
	// new master means changing the counts below and, if it is an instance, this set.
	const TSet<FString> Instances = {TEXT("DefaultTranslucent"), TEXT("GeneralMaterialTranslucent"), TEXT("MirrorTranslucent"),
		TEXT("MirrorLegacyTranslucent"), TEXT("EmitterMask"), TEXT("LightMapMaterialTranslucent"), TEXT("M_NewMetallicPaintMasked"),
		TEXT("M_NewMetallicTranslucent"), TEXT("M_OpenWater_Master_Inst")};
	const TArray<FString>& Names = FVornicMaterialUtils::GetMasterMaterialNames();
	EXPECT_EQ(Names.Num(), 37);
	int32 Clipping = 0;
	for (const FString& Name : Names)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Name));
		const bool bClipping = Name.EndsWith(TEXT("_Clipping"));
		Clipping += bClipping;
		UMaterialInterface* Master = Data->GetUnrealMaterial(Name);
		ASSERT_NE(Master, nullptr);
		EXPECT_EQ(Master->IsA<UMaterialInstance>(), bClipping || Instances.Contains(Name));
	}
	EXPECT_EQ(Clipping, 16);
	EXPECT_TRUE(Names.Contains(TEXT("Water_Clipping")));
	EXPECT_FALSE(Names.Contains(TEXT("VideoMaterial_Clipping")));
	// An asset path names the package and, after the dot, the object inside it, hence the doubled
	// name. Clipping variants lie in a folder of their own.
	EXPECT_EQ(FVornicMaterialUtils::GetMasterMaterialPath(TEXT("Default")), TEXT("/Game/Material/Default.Default"));
	EXPECT_EQ(FVornicMaterialUtils::GetMasterMaterialPath(TEXT("Default_Clipping")), TEXT("/Game/Material/ClippingMaterials/Default_Clipping.Default_Clipping"));
}

// A light-mapped material always ends on an opaque, non-glass master, whatever it is moved onto,
// and its name is read ignoring case; a material without a light map takes the master as given.
TEST_F(MaterialModelTest, ALightMappedMaterialOnlyMovesOntoOpaqueMasters)
{
	struct FCase
	{
		const TCHAR* Onto;
		const TCHAR* Parent;
		const TCHAR* Name;
	};
	// The translucent masters go back to their opaque partner. Water and glass land on another
	// family: M_Water_Master becomes GeneralMaterial, and Glass becomes Default. In these cases
	// the stored name follows the parent.
	const FCase Cases[] = {
		{TEXT("DefaultTranslucent"), TEXT("Default"), TEXT("Default")},
		{TEXT("M_NewMetallicTranslucent"), TEXT("M_NewMetallicPaint"), TEXT("M_NewMetallicPaint")},
		{TEXT("GeneralMaterialTranslucent"), TEXT("GeneralMaterial"), TEXT("GeneralMaterial")},
		{TEXT("M_Water_Master"), TEXT("GeneralMaterial"), TEXT("GeneralMaterial")},
		{TEXT("Glass"), TEXT("Default"), TEXT("Default")},
	};
	UTexture2D* LightMap = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Onto));
		UVornicBasicMaterial* Material = Make(EType::eVornicDefault, TEXT("Default"));
		// The light map has to be in place before the move, because its presence is what makes
		// SetMaterialParent choose another master than the one given.
		Material->SetTextureParameterValue(TEXT("LightMap"), LightMap);
		Material->SetMaterialParent(Data->GetUnrealMaterial(Case.Onto));
		EXPECT_EQ(Parent(Material), Case.Parent);
		EXPECT_EQ(Material->ParentMaterialName, Case.Name);
	}

	// A remembered light map counts as well, and a master's name is compared ignoring case.
	UVornicBasicMaterial* Remembered = Make(EType::eVornicDefault, TEXT("Default"));
	// Only the LightMapTexture member is set here, not the "LightMap" parameter; either one is
	// enough to hold the material on opaque masters.
	Remembered->LightMapTexture = LightMap;
	// This material is not the registry's: it merely bears a master's name in lower case. The
	// match is by name, so the parent ends up as the registry's Default rather than anything
	// derived from this object.
	UMaterial* LowerCase = NewObject<UMaterial>(World->GameState, TEXT("defaulttranslucent"));
	Remembered->SetMaterialParent(LowerCase);
	EXPECT_EQ(Parent(Remembered), TEXT("Default"));
	EXPECT_EQ(Remembered->ParentMaterialName, TEXT("default"));

	UVornicBasicMaterial* Plain = Make(EType::eVornicDefault, TEXT("Default"));
	Plain->SetMaterialParent(Data->GetUnrealMaterial(TEXT("GeneralMaterialTranslucent")));
	EXPECT_EQ(Parent(Plain), TEXT("GeneralMaterialTranslucent"));
	EXPECT_EQ(Plain->ParentMaterialName, TEXT("Default"));
	// A null parent is ignored and the previous one stays.
	Plain->SetMaterialParent(nullptr);
	EXPECT_EQ(Parent(Plain), TEXT("GeneralMaterialTranslucent"));
}

// A copy takes the source's look and extra values but keeps the instance's own light map; a bake
// material follows its reference onto the translucent light-map master and keeps its light map.
TEST_F(MaterialModelTest, ACopyKeepsTheInstancesOwnLightMap)
{
	UTexture2D* Own = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	UTexture2D* Theirs = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	UVornicBasicMaterial* Source = Make(EType::eVornicDefault, TEXT("Default"));
	Source->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.2f, 0.4f, 0.6f, 1.f));
	Source->SetTextureParameterValue(TEXT("LightMap"), Theirs);
	Source->SetExtraParam(TEXT("EtaOutside"), FVariant(1.25f));

	UVornicBasicMaterial* Mapped = Make(EType::eVornicDefault, TEXT("Default"));
	Mapped->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(1.f, 0.f, 0.f, 1.f));
	Mapped->SetTextureParameterValue(TEXT("LightMap"), Own);
	// Mapped has a light map of its own, so the copy replaces its red BaseColor but passes over
	// the source's "LightMap". Only the parameter was set above, yet by the end LightMapTexture
	// holds Own as well.
	Mapped->CopyBasicMaterial(Source);
	FLinearColor Colour;
	ASSERT_TRUE(Mapped->GetVectorOverride(TEXT("BaseColor"), Colour));
	ExpectColor(Colour, FLinearColor(0.2f, 0.4f, 0.6f, 1.f));
	EXPECT_EQ(Mapped->GetTextureOverride(TEXT("LightMap")), Own);
	EXPECT_EQ(Mapped->LightMapTexture, Own);
	EXPECT_FLOAT_EQ(ExtraFloat(Mapped, TEXT("etaoutside")), 1.25f) << "extra names are found ignoring case";

	UVornicBasicMaterial* Unmapped = Make(EType::eVornicDefault, TEXT("Default"));
	// With no light map to protect, the copy takes the source's, but as a parameter only:
	// LightMapTexture stays null, so the borrowed map is not remembered as the instance's own.
	Unmapped->CopyBasicMaterial(Source);
	EXPECT_EQ(Unmapped->GetTextureOverride(TEXT("LightMap")), Theirs);
	EXPECT_EQ(Unmapped->LightMapTexture, nullptr);
	// A failed lookup must leave the caller's variant as it was, which lets callers preset a
	// default and ignore the answer.
	FVariant Untouched(7.f);
	EXPECT_FALSE(Unmapped->GetExtraParam(TEXT("Missing"), Untouched));
	EXPECT_FLOAT_EQ(Untouched.GetValue<float>(), 7.f);

	UVornicBakeBasicMaterial* Bake = NewObject<UVornicBakeBasicMaterial>(World->GameState);
	Bake->WorldContextActor = World->GameState;
	UVornicBasicMaterial* Opaque = Make(EType::eVornicDefault, TEXT("Default"));
	UVornicBasicMaterial* Translucent = Make(EType::eVornicDefault, TEXT("DefaultTranslucent"));
	// Neither source sets an alpha, so the two copies differ by the source's master alone: Default
	// leads to LightMapMaterial, DefaultTranslucent to LightMapMaterialTranslucent. The light map
	// is set between the copies to show that it survives the change of master.
	Bake->CopyBasicMaterial(Opaque);
	EXPECT_EQ(Parent(Bake), TEXT("LightMapMaterial"));
	Bake->SetTextureParameterValue(TEXT("LightMap"), Own);
	Bake->CopyBasicMaterial(Translucent);
	EXPECT_EQ(Parent(Bake), TEXT("LightMapMaterialTranslucent"));
	EXPECT_EQ(Bake->ParentMaterialName, TEXT("LightMapMaterialTranslucent"));
	EXPECT_EQ(Bake->GetLightMap(), Own);
	EXPECT_EQ(Bake->RefBasicMaterial, Translucent);
}

// A shader variant names its master by the part of the name before its first underscore.
TEST(MaterialShaderVariants, AVariantNamesItsMasterByTheNamesFirstPart)
{
	EXPECT_EQ(AVornicMaterial::MapNewShaderToMaterial(TEXT("GeneralMaterialTranslucent"), EVornicShaderType::eClipping), TEXT("GeneralMaterialTranslucent_Clipping"));
	EXPECT_EQ(AVornicMaterial::MapNewShaderToMaterial(TEXT("Default_Clipping"), EVornicShaderType::ePlain), TEXT("Default"));
	// The first underscore comes right after the M, so everything behind it is dropped and the
	// suffix is added to "M". "Default_Clipping" above is cut the same way, and the plain shader
	// adds no suffix.
	EXPECT_EQ(AVornicMaterial::MapNewShaderToMaterial(TEXT("M_NewMetallicPaint"), EVornicShaderType::eClipping), TEXT("M_Clipping"));
}

// The render states' materials: X-ray at 0, ghost at 2, nothing for "nothing drawn" and the states
// outside the table.
TEST_F(MaterialModelTest, OnlyTheXRayAndGhostStatesHaveAMaterial)
{
	// The lookups below are static and take no world, so the table has to be filled through this
	// call first.
	AVornicMaterial::InitializeRenderStateMaterials(World->GameState);
	const UMaterialInterface* XRay = AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState::XRay);
	const UMaterialInterface* Ghost = AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState::GhostMaterial);
	ASSERT_TRUE(XRay && Ghost);
	EXPECT_EQ(XRay->GetName(), TEXT("XRayMaterial"));
	EXPECT_EQ(Ghost->GetName(), TEXT("GhostMaterial"));
	EXPECT_TRUE(Data->UnrealMaterials.Contains(XRay) && Data->UnrealMaterials.Contains(Ghost)) << "the scene keeps them referenced";
	// Ghost and GhostMaterial are different states, and only the second has a material. The cast 3
	// stands for a value beyond the table, which must give null rather than read past its end.
	for (const EVornicSceneRenderState None : {EVornicSceneRenderState::Normal, EVornicSceneRenderState::Ghost, static_cast<EVornicSceneRenderState>(3)})
	{
		EXPECT_EQ(AVornicMaterial::GetRenderStateMaterial(None), nullptr) << int32(None);
	}
}

// Each basic material set on the actor gets a physical material of its own; a fresh one starts at the
// engine's values, and density, friction and restitution carry over to the next one.
TEST_F(MaterialModelTest, PhysicalValuesStartAtTheEnginesAndCarryOverToANewBasicMaterial)
{
	AVornicMaterial* Material = Actor(EType::eVornicDefault);
	EXPECT_FLOAT_EQ(Material->GetDensity(), 1.0f);
	EXPECT_FLOAT_EQ(Material->GetFriction(), 0.7f);
	EXPECT_FLOAT_EQ(Material->GetRestitution(), 0.3f);
	Material->SetDensity(5.f);
	Material->SetFriction(0.2f);
	Material->SetRestitution(0.9f);
	// Kept to show at the end that the earlier physical material is left alone: it still has
	// density 5 after the new one is set to 2.
	const UPhysicalMaterial* First = Material->BasicMaterial->PhysMaterial.Get();

	// A type change sets a new basic material.
	bool bTranslucent = false;
	UVornicBasicMaterial* Plastic = Make(EType::eVornicPlastic, *FVornicMaterialUtils::GetMaterialParent(EType::eVornicPlastic, 1.f, false, bTranslucent, false));
	// Plastic was made without any of the three values, so what the getters answer afterwards can
	// only have been carried over by this call.
	Material->SetBasicMaterial(Plastic, true);
	ASSERT_NE(Plastic->PhysMaterial.Get(), nullptr);
	EXPECT_NE(Plastic->PhysMaterial.Get(), First);
	EXPECT_FLOAT_EQ(Material->GetDensity(), 5.f);
	EXPECT_FLOAT_EQ(Material->GetFriction(), 0.2f);
	EXPECT_FLOAT_EQ(Material->GetRestitution(), 0.9f);
	// Setting density acts on the new physical material only.
	Material->SetDensity(2.f);
	EXPECT_FLOAT_EQ(Material->GetDensity(), 2.f);
	EXPECT_FLOAT_EQ(First->Density, 5.f);
}

// A run-time copy is a new entity of its source's package with a basic material of its own; taking
// another material's look takes its master, type and values; saving names the material's key.
TEST_F(MaterialModelTest, CopiesAreNewEntitiesOfThePackageAndLooksCarryTheirMaster)
{
	// The copy is entered in its source's package, so the main package has to exist before
	// CopyMaterial; the entity reference is looked up there below.
	World->MakeMainDocument();
	AVornicMaterial* Source = Actor(EType::eVornicPlastic);
	Source->SetMaterialName(TEXT("Paint"));
	Source->BasicMaterial->SetScalarParameterValue(TEXT("Roughness"), 0.25f);
	AVornicMaterial* Copy = Source->CopyMaterial();
	ASSERT_NE(Copy, nullptr);
	// The copy points back to its source by guid. Its own guid shares the PackageID but has a new
	// Guid part, so the two remain separate entities in one package.
	EXPECT_EQ(Copy->CopySourceGUID, Source->GetEntityGuid());
	EXPECT_TRUE(Copy->IsNetCopy());
	EXPECT_EQ(Copy->GetEntityGuid().PackageID, UVornicData::MainPackageID);
	EXPECT_NE(Copy->GetEntityGuid().Guid, Source->GetEntityGuid().Guid);
	const FVornicEntityRef* Ref = Data->GetPackage(UVornicData::MainPackageID)->GetEntityRef(Copy->GetEntityGuid());
	ASSERT_NE(Ref, nullptr);
	EXPECT_EQ(Ref->GetUObject(), Copy);
	EXPECT_EQ(Copy->GetMaterialName(), TEXT("Paint"));
	ASSERT_NE(Copy->BasicMaterial, nullptr);
	EXPECT_NE(Copy->BasicMaterial, Source->BasicMaterial);
	EXPECT_FLOAT_EQ(Scalar(Copy, TEXT("Roughness")), 0.25f);
	EXPECT_TRUE(Copy->bChanged);
	EXPECT_TRUE(Copy->GetIsReplicated());

	AVornicMaterial* Plain = Actor(EType::eVornicDefault);
	// Guards the checks that follow: had both started on the same parent, finding them equal after
	// the copy would prove nothing.
	ASSERT_NE(Parent(Plain->BasicMaterial), Parent(Source->BasicMaterial));
	Plain->CopyMaterialProperties(Source);
	EXPECT_EQ(Plain->GetMaterialType(), Source->GetMaterialType());
	EXPECT_EQ(Parent(Plain->BasicMaterial), Parent(Source->BasicMaterial));
	EXPECT_FLOAT_EQ(Scalar(Plain, TEXT("Roughness")), 0.25f);
	EXPECT_TRUE(Plain->bChanged);

	// A fixed guid lets the saved key be compared as text. Its four 32-bit parts print as
	// lower-case hex in groups of 8-4-4-4-12, so 0x89ABCDEF appears as "89ab-cdef". The field
	// order and the lack of spaces are part of the comparison.
	Plain->SetEntityGuid(FVornicGUID(7, FGuid(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF)));
	EXPECT_EQ(Plain->Save(), TEXT("{\"type\":\"Material\",\"package_id\":7,\"guid\":\"01234567-89ab-cdef-0123-456789abcdef\"}"));
}

// A late joiner's material state is built only for a material the server marked edited.
TEST_F(MaterialModelTest, ALateJoinersStateIsBuiltOnlyForAnEditedMaterial)
{
	AVornicMaterial* Material = Actor(EType::eVornicDefault);
	UVornicBasicMaterial* Loaded = Material->BasicMaterial;
	const AVornicMaterial* Edited = Actor(EType::eVornicPlastic);
	Material->PendingMaterialJson = FVornicMaterialUtils::ToJsonObject(Edited->BasicMaterial);
	// With bChanged clear the pending state is passed over and the very same basic material stays.
	// The call must also leave PendingMaterialJson in place, since the second FinalizeLoad builds
	// from it.
	Material->FinalizeLoad();
	EXPECT_EQ(Material->BasicMaterial, Loaded);
	Material->bChanged = true;
	Material->FinalizeLoad();
	ASSERT_NE(Material->BasicMaterial, Loaded);
	EXPECT_EQ(Material->GetMaterialType(), Edited->GetMaterialType());
}

// A basic material is listed by one material actor at a time, once.
TEST_F(MaterialModelTest, ABasicMaterialIsAttachedToOneActorOnce)
{
	AVornicMaterial* A = Actor(EType::eVornicDefault);
	AVornicMaterial* B = Actor(EType::eVornicDefault);
	UVornicBasicMaterial* Node = Make(EType::eVornicDefault, TEXT("Default"));
	// Counts the entries instead of asking whether one exists, so a second AttachTo to the same
	// actor that added a duplicate would show as 2.
	const auto Count = [Node](const AVornicMaterial* Owner)
	{
		int32 N = 0;
		for (const TWeakObjectPtr<UVornicBasicMaterial>& Entry : Owner->AttachedBasicMaterials)
		{
			N += Entry.Get() == Node;
		}
		return N;
	};
	Node->AttachTo(A);
	Node->AttachTo(A);
	EXPECT_EQ(Count(A), 1);
	Node->AttachTo(B);
	EXPECT_EQ(Count(A), 0);
	EXPECT_EQ(Count(B), 1);
	EXPECT_EQ(Node->GetAttachedParent(), B);
	// Attaching to null detaches on both sides: the node forgets its parent and B's list loses the
	// entry.
	Node->AttachTo(nullptr);
	EXPECT_FALSE(Node->IsAttached());
	EXPECT_EQ(Count(B), 0);
}

// Getters and setters follow each type's own parameters; an absent or dead material gives the defaults.
TEST_F(MaterialModelTest, SharedParametersAreReadAndWrittenByType)
{
	using Utils = FVornicMaterialUtils;
	float Out = -7.f;
	// A getter for a value the material lacks answers false and leaves the caller's default.
	const auto Lacks = [](bool (*Getter)(const UVornicBasicMaterial*, float&), const UVornicBasicMaterial* Material)
	{
		float Value = -7.f;
		// Checks two things at once: the getter answers false, and the -7 handed in is still
		// there. The getter comes as a plain function pointer, so GetSpecular, GetIOR and
		// GetRoughness must keep the same signature to be passed in.
		return !Getter(Material, Value) && Value == -7.f;
	};

	// Specular and IOR setters: Plastic's specular also sets its eta, Glass's IOR its two etas; Matte
	// has no specular, ThinGlass no etas.
	struct FSetCase
	{
		EType Type;
		const TCHAR* Master;
		void (*Set)(UVornicBasicMaterial*, float);
		float Value;
		const TCHAR* Param;
		float ParamValue;
		const TCHAR* Extra;
		float ExtraValue;
	};
	// An expected -1 means the value was not stored at all. Plastic's eta is one plus the
	// specular: 0.5 gives 1.5. ThinGlass takes the IOR as a parameter but gets no "EtaOutside",
	// whereas Glass gets both.
	const FSetCase SetCases[] = {
		{EType::eVornicPlastic, TEXT("GeneralMaterial"), &Utils::SetSpecular, 0.5f, TEXT("Specular"), 0.5f, TEXT("Eta"), 1.5f},
		{EType::eVornicMatte, TEXT("GeneralMaterial"), &Utils::SetSpecular, 0.5f, TEXT("Specular"), -1.f, TEXT("Eta"), -1.f},
		{EType::eVornicThinGlass, TEXT("Glass"), &Utils::SetIOR, 1.5f, TEXT("IOR"), 1.5f, TEXT("EtaOutside"), -1.f},
		{EType::eVornicGlass, TEXT("Glass"), &Utils::SetIOR, 1.5f, TEXT("IOR"), 1.5f, TEXT("EtaOutside"), 1.5f},
	};
	for (const FSetCase& Case : SetCases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FVornicMaterialUtils::GetMaterialTypeName(Case.Type)));
		UVornicBasicMaterial* Material = Make(Case.Type, Case.Master);
		Case.Set(Material, Case.Value);
		EXPECT_FLOAT_EQ(Scalar(Material, Case.Param), Case.ParamValue);
		EXPECT_FLOAT_EQ(ExtraFloat(Material, Case.Extra), Case.ExtraValue);
	}
	UVornicBasicMaterial* Plastic = Make(EType::eVornicPlastic, TEXT("GeneralMaterial"));
	Utils::SetSpecular(Plastic, 0.5f);
	EXPECT_TRUE(Utils::GetSpecular(Plastic, Out));
	EXPECT_FLOAT_EQ(Out, 0.5f);
	UVornicBasicMaterial* Matte = Make(EType::eVornicMatte, TEXT("GeneralMaterial"));
	EXPECT_TRUE(Lacks(&Utils::GetSpecular, Matte));
	UVornicBasicMaterial* Plain = Make(EType::eVornicDefault, TEXT("Default"));
	// Default keeps its specular as a colour, so the single number 0.25 goes into red, green and
	// blue with alpha 1, and the getter turns it back into one number.
	Utils::SetSpecular(Plain, 0.25f);
	ExpectColor(Vector(Plain, TEXT("Specular")), FLinearColor(0.25f, 0.25f, 0.25f, 1.f));
	EXPECT_TRUE(Utils::GetSpecular(Plain, Out));
	EXPECT_FLOAT_EQ(Out, 0.25f);
	UVornicBasicMaterial* Glass = Make(EType::eVornicGlass, TEXT("Glass"));
	// The IOR is stored a second time as a pair of etas, outside 1.5 and inside 1, whose ratio is
	// the IOR again; the JSON form rebuilds the IOR from that pair.
	Utils::SetIOR(Glass, 1.5f);
	EXPECT_FLOAT_EQ(ExtraFloat(Glass, TEXT("EtaInside")), 1.f);
	EXPECT_TRUE(Utils::GetIOR(Glass, Out));
	EXPECT_FLOAT_EQ(Out, 1.5f);
	EXPECT_TRUE(Lacks(&Utils::GetIOR, Plain));

	// Base colour by each type's parameter, with alpha 1; Default also stores its ambient, Velvet
	// takes nothing.
	UVornicBasicMaterial* Water = Make(EType::eVornicWater, TEXT("M_Water_Master"));
	// The alpha of 0.2 stored here must not come out of GetBaseColor, which answers with alpha 1.
	Water->SetVectorParameterValue(TEXT("ColorA"), FLinearColor(0.1f, 0.2f, 0.3f, 0.2f));
	ExpectColor(Utils::GetBaseColor(Water), FLinearColor(0.1f, 0.2f, 0.3f, 1.f));
	// The ambient is the base colour times 0.3 on all four channels: (0.5, 1, 0, 1) becomes (0.15,
	// 0.3, 0, 0.3), alpha included.
	Utils::SetBaseColor(Plain, FLinearColor(0.5f, 1.f, 0.f, 1.f));
	ExpectColor(Vector(Plain, TEXT("Color")), FLinearColor(0.5f, 1.f, 0.f, 1.f));
	ExpectColor(ExtraColor(Plain, TEXT("Ambient")), FLinearColor(0.15f, 0.3f, 0.f, 0.3f));
	UVornicBasicMaterial* Skin = Make(EType::eVornicThinSSS, TEXT("Subsurface"));
	// The colour can be read back through GetBaseColor while "Color" stays unset, so this type
	// keeps it under another parameter; code that writes "Color" directly would miss it.
	Utils::SetBaseColor(Skin, FLinearColor(0.4f, 0.f, 0.f, 1.f));
	ExpectColor(Utils::GetBaseColor(Skin), FLinearColor(0.4f, 0.f, 0.f, 1.f));
	EXPECT_EQ(Vector(Skin, TEXT("Color")), FLinearColor(-1, -1, -1, -1));
	UVornicBasicMaterial* Velvet = Make(EType::eVornicVelvet, TEXT("Default"));
	Utils::SetBaseColor(Velvet, FLinearColor(0.4f, 0.f, 0.f, 1.f));
	EXPECT_EQ(Vector(Velvet, TEXT("Color")), FLinearColor(-1, -1, -1, -1));

	// Roughness: Default's is one minus its reflectivity; Matte has none. Emission: Default's and
	// the emitter's colour only.
	Plain->SetScalarParameterValue(TEXT("Reflectivity"), 0.3f);
	EXPECT_TRUE(Utils::GetRoughness(Plain, Out));
	EXPECT_FLOAT_EQ(Out, 0.7f);
	EXPECT_TRUE(Lacks(&Utils::GetRoughness, Matte));
	UVornicBasicMaterial* Emitter = Make(EType::eVornicEmitter, TEXT("Emitter"));
	Emitter->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.5f, 0.f, 1.f));
	FLinearColor Emission = FLinearColor::Black;
	EXPECT_TRUE(Utils::GetEmission(Emitter, Emission));
	ExpectColor(Emission, FLinearColor(1.f, 0.5f, 0.f, 1.f));
	EXPECT_FALSE(Utils::GetEmission(Plastic, Emission));

	// Alpha may be edited by the type's column; a value outside the table runs on Default and may be
	// edited.
	EXPECT_TRUE(Utils::CanEditAlpha(Plain));
	EXPECT_FALSE(Utils::CanEditAlpha(Glass));
	EXPECT_FALSE(Utils::CanEditAlpha(Velvet));
	EXPECT_TRUE(Utils::CanEditAlpha(Make(EType(99), TEXT("Default"))));
	bool bTranslucent = false;
	// Default itself would go to MaskMaterial with this mask. An unknown type stays on the Default
	// master whatever the mask, but the alpha of 0.5 is still reported as translucent.
	EXPECT_EQ(Utils::GetMaterialParent(EType(99), 0.5f, true, bTranslucent, false), TEXT("Default"));
	EXPECT_TRUE(bTranslucent);
	// Any ordered comparison with not-a-number is false, so the result depends on which way round
	// the alpha test is written. The flag is still true from the call before, so the false below
	// was written by this one.
	EXPECT_EQ(Utils::GetMaterialParent(EType::eVornicDefault, std::numeric_limits<float>::quiet_NaN(), false, bTranslucent, false), TEXT("Default"));
	EXPECT_FALSE(bTranslucent) << "a not-a-number alpha is opaque";

	// Absent and dead materials.
	UVornicBasicMaterial* Dead = Make(EType::eVornicGlass, TEXT("Glass"));
	// The pointer stays non-null after this call, so a helper that only compared with null would
	// go on using the object. Both kinds must give the same answers.
	Dead->MarkAsGarbage();
	for (UVornicBasicMaterial* Absent : {static_cast<UVornicBasicMaterial*>(nullptr), Dead})
	{
		EXPECT_EQ(Utils::GetBaseColor(Absent), FLinearColor(0, 0, 0, 1));
		EXPECT_EQ(Utils::GetAlpha(Absent), 1.f);
		EXPECT_FALSE(Utils::CanEditAlpha(Absent));
		EXPECT_TRUE(Lacks(&Utils::GetIOR, Absent));
		EXPECT_TRUE(Lacks(&Utils::GetSpecular, Absent));
		EXPECT_FALSE(Utils::ReloadMaterialParent(Absent, Data));
		EXPECT_EQ(Utils::DuplicateMaterial(Absent, World->GameState), nullptr);
	}
}

// A legacy mirror is known by its root material's name; re-parenting follows the alpha and the mask
// and leaves a material whose master already matches alone.
TEST_F(MaterialModelTest, LegacyMirrorsAreKnownByTheirRootAndReparentingFollowsOpacity)
{
	using Utils = FVornicMaterialUtils;
	// The mixed letter case shows that the root's name is compared ignoring case.
	UMaterial* LegacyRoot = NewObject<UMaterial>(World->GameState, TEXT("mirrorLEGACY"));
	UMaterial* OtherRoot = NewObject<UMaterial>(World->GameState, TEXT("Mirror"));
	// Three instances up to the root; the one next to it may carry any name.
	const auto Chain = [this](UMaterialInterface* Root, FName MiddleName = NAME_None)
	{
		// Builds the chain from the root outwards: Middle on Root, then two basic materials, one
		// upon the other. MiddleName lets a test put a misleading name next to the root.
		UMaterialInstanceDynamic* Middle = UMaterialInstanceDynamic::Create(Root, World->GameState, MiddleName);
		return UVornicBasicMaterial::Create(EType::eVornicMirror, UVornicBasicMaterial::Create(EType::eVornicMirror, Middle, World->GameState), World->GameState);
	};
	EXPECT_TRUE(Utils::IsLegacyMirror(Chain(LegacyRoot)));
	EXPECT_TRUE(Utils::IsLegacyMirror(LegacyRoot));
	// The instance above the root is called MirrorLegacy while the root is Mirror. The search has
	// to run to the end of the chain and must not stop at the first fitting name.
	EXPECT_FALSE(Utils::IsLegacyMirror(Chain(OtherRoot, TEXT("MirrorLegacy"))));
	EXPECT_FALSE(Utils::IsLegacyMirror(Chain(nullptr))) << "an instance without a root";
	EXPECT_FALSE(Utils::IsLegacyMirror(nullptr));

	// A legacy mirror made translucent moves onto the legacy translucent master and back.
	UVornicBasicMaterial* Mirror = Make(EType::eVornicMirror, TEXT("MirrorLegacy"));
	Mirror->SetScalarParameterValue(TEXT("Alpha"), 0.5f);
	EXPECT_TRUE(Utils::ReloadMaterialParent(Mirror, Data));
	EXPECT_EQ(Parent(Mirror), TEXT("MirrorLegacyTranslucent"));
	EXPECT_EQ(Mirror->ParentMaterialName, TEXT("MirrorLegacyTranslucent"));
	// A marker text: if the reload wrote the name although the master already matches, "Kept"
	// would be gone.
	Mirror->ParentMaterialName = TEXT("Kept");
	EXPECT_FALSE(Utils::ReloadMaterialParent(Mirror, Data));
	EXPECT_EQ(Mirror->ParentMaterialName, TEXT("Kept")) << "a matching master is not touched";
	// The mirror now sits on MirrorLegacyTranslucent, itself an instance, so it is recognised as a
	// legacy one through that master's root. Otherwise it would go to the ordinary mirror master
	// here.
	Mirror->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	EXPECT_TRUE(Utils::ReloadMaterialParent(Mirror, Data));
	EXPECT_EQ(Parent(Mirror), TEXT("MirrorLegacy"));

	// An opacity texture asks for the mask master; a registry without it changes nothing.
	UVornicBasicMaterial* Masked = Make(EType::eVornicDefault, TEXT("Default"));
	Masked->SetTextureParameterValue(TEXT("OpacityTexture"), UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8));
	// A new UVornicData holds no masters, so the lookup fails, the answer is false and the parent
	// stays. The material remains usable: the same call with the full registry succeeds right
	// after.
	EXPECT_FALSE(Utils::ReloadMaterialParent(Masked, NewObject<UVornicData>(World->GameState)));
	EXPECT_EQ(Parent(Masked), TEXT("Default"));
	EXPECT_TRUE(Utils::ReloadMaterialParent(Masked, Data));
	EXPECT_EQ(Parent(Masked), TEXT("MaskMaterial"));
	EXPECT_EQ(Masked->ParentMaterialName, TEXT("MaskMaterial"));

	// A copy takes the source's master and type.
	UVornicBasicMaterial* Copy = Make(EType::eVornicDefault, TEXT("Default"));
	// Mirror was last moved back to the opaque MirrorLegacy, and that is the master the copy has
	// to show.
	Utils::CopyMaterialParams(Mirror, Copy);
	EXPECT_EQ(Parent(Copy), TEXT("MirrorLegacy"));
	EXPECT_EQ(Copy->MaterialType, EType::eVornicMirror);
}

TEST_F(MaterialModelTest, JsonRoundTripsKeepEachTypesParameters)
{
	// Glass always travels with alpha 0.65 and its IOR is rebuilt from the two etas.
	UVornicBasicMaterial* Glass = Make(EType::eVornicGlass, TEXT("Glass"));
	Glass->SetScalarParameterValue(TEXT("Alpha"), 0.2f);
	Glass->SetExtraParam(TEXT("EtaOutside"), FVariant(1.5f));
	// An inside eta of 0 would mean dividing by zero when the IOR is rebuilt. It is raised to 0.01
	// first, which gives 1.5 / 0.01 = 150.
	Glass->SetExtraParam(TEXT("EtaInside"), FVariant(0.0f));
	const TSharedPtr<FJsonObject> GlassJson = FVornicMaterialUtils::ToJsonObject(Glass);
	ASSERT_TRUE(GlassJson.IsValid());
	EXPECT_FLOAT_EQ(float(GlassJson->GetObjectField(TEXT("Glass"))->GetNumberField(TEXT("Alpha"))), 0.65f);
	UVornicBasicMaterial* GlassBack = RoundTrip(Glass);
	ASSERT_NE(GlassBack, nullptr);
	EXPECT_EQ(GlassBack->MaterialType, EType::eVornicGlass);
	EXPECT_EQ(Parent(GlassBack), TEXT("Glass"));
	EXPECT_FLOAT_EQ(Scalar(GlassBack, TEXT("Alpha")), 0.65f);
	EXPECT_FLOAT_EQ(Scalar(GlassBack, TEXT("IOR")), 150.f) << "the inside eta is raised to 0.01";

	// An emitter travels with its alpha; the receiver shows it opaque.
	UVornicBasicMaterial* Emitter = Make(EType::eVornicEmitter, TEXT("Emitter"));
	Emitter->SetScalarParameterValue(TEXT("Alpha"), 0.4f);
	Emitter->SetScalarParameterValue(TEXT("Strength"), 3.f);
	Emitter->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.5f, 0.f, 1.f));
	// The literal is a float widened to double, just like the stored alpha, so the two are equal.
	// A plain 0.4 would be a different double and the comparison would fail.
	EXPECT_DOUBLE_EQ(FVornicMaterialUtils::ToJsonObject(Emitter)->GetObjectField(TEXT("Emitter"))->GetNumberField(TEXT("Alpha")), 0.4f);
	UVornicBasicMaterial* EmitterBack = RoundTrip(Emitter);
	ASSERT_NE(EmitterBack, nullptr);
	EXPECT_EQ(EmitterBack->MaterialType, EType::eVornicEmitter);
	EXPECT_FLOAT_EQ(Scalar(EmitterBack, TEXT("Alpha")), 1.f);
	EXPECT_FLOAT_EQ(Scalar(EmitterBack, TEXT("Strength")), 3.f);
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(EmitterBack), FLinearColor(1.f, 0.5f, 0.f, 1.f));

	// Plastic's specular comes from its eta, capped at 1.
	for (const auto& [Eta, Specular] : {std::pair{1.45f, 0.45f}, std::pair{3.f, 1.f}})
	{
		UVornicBasicMaterial* Plastic = Make(EType::eVornicPlastic, TEXT("GeneralMaterial"));
		Plastic->SetScalarParameterValue(TEXT("Alpha"), 1.f);
		// The specular is the eta minus one: 1.45 gives 0.45, while 3 gives 2 and is capped at 1.
		// The eta itself comes back uncapped, so nothing is lost by a second trip.
		Plastic->SetExtraParam(TEXT("Eta"), FVariant(Eta));
		UVornicBasicMaterial* Back = RoundTrip(Plastic);
		ASSERT_NE(Back, nullptr);
		EXPECT_EQ(Back->MaterialType, EType::eVornicPlastic);
		EXPECT_NEAR(Scalar(Back, TEXT("Specular")), Specular, 1e-6f);
		EXPECT_FLOAT_EQ(ExtraFloat(Back, TEXT("Eta")), Eta);
	}

	// Velvet is written with a Default section as well, and refused without it.
	UVornicBasicMaterial* Velvet = Make(EType::eVornicVelvet, TEXT("Default"));
	Velvet->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	Velvet->SetExtraParam(TEXT("BackScattering"), FVariant(0.25f));
	const TSharedPtr<FJsonObject> VelvetJson = FVornicMaterialUtils::ToJsonObject(Velvet);
	UVornicBasicMaterial* VelvetBack = RoundTrip(Velvet);
	ASSERT_NE(VelvetBack, nullptr);
	EXPECT_EQ(VelvetBack->MaterialType, EType::eVornicVelvet);
	EXPECT_EQ(Parent(VelvetBack), TEXT("Default"));
	EXPECT_FLOAT_EQ(ExtraFloat(VelvetBack, TEXT("BackScattering")), 0.25f);
	// RoundTrip wrote a JSON object of its own, so VelvetJson is still complete up to this line.
	// Without the Default section the reader refuses the material as a whole instead of building a
	// partial one.
	VelvetJson->RemoveField(TEXT("DefaultMaterial"));
	EXPECT_EQ(FVornicMaterialUtils::FromJsonObject(VelvetJson, Data, World->GameState), nullptr);

	// Sub-surface absorption is written as its offset from one half and read back.
	UVornicBasicMaterial* Skin = Make(EType::eVornicThinSSS, TEXT("Subsurface"));
	Skin->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	Skin->SetScalarParameterValue(TEXT("SSSAmount"), 0.75f);
	// An amount of 0.75 lies 0.25 above one half and is written as 0.5, twice that offset. The
	// field's spelling is part of the JSON form, so writer and reader have to keep it as it is.
	EXPECT_DOUBLE_EQ(FVornicMaterialUtils::ToJsonObject(Skin)->GetObjectField(TEXT("ThinSSS"))->GetNumberField(TEXT("AbsorptionCoeffecien")), 0.5);
	EXPECT_FLOAT_EQ(Scalar(RoundTrip(Skin), TEXT("SSSAmount")), 0.75f);

	// Open water keeps its preset through the shared water section.
	UVornicBasicMaterial* Sea = Make(EType::eVornicOpenWater, TEXT("M_OpenWater_Master_Inst"));
	Sea->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	// Open water shares the "Water" section, so the preset text inside it is what lets the reader
	// tell it from plain water.
	EXPECT_EQ(FVornicMaterialUtils::ToJsonObject(Sea)->GetObjectField(TEXT("Water"))->GetStringField(TEXT("WaterPreset")), TEXT("OpenWater"));
	UVornicBasicMaterial* SeaBack = RoundTrip(Sea);
	ASSERT_NE(SeaBack, nullptr);
	EXPECT_EQ(SeaBack->MaterialType, EType::eVornicOpenWater);
	EXPECT_EQ(Parent(SeaBack), TEXT("M_OpenWater_Master_Inst"));
}

TEST_F(MaterialModelTest, JsonKeepsLegacyMirrorsAndRoughnessMapsAndRefusesTypesWithoutASection)
{
	// A legacy mirror comes back on the legacy master its alpha and mask ask for.
	struct FMirrorCase
	{
		float Alpha;
		bool bMask;
		const TCHAR* Master;
	};
	const FMirrorCase Mirrors[] = {{1.f, false, TEXT("MirrorLegacy")}, {0.5f, false, TEXT("MirrorLegacyTranslucent")}, {1.f, true, TEXT("MirrorLegacyTranslucent")}};
	for (const FMirrorCase& Case : Mirrors)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Master));
		// All cases start on the translucent legacy master. The first still comes back on
		// MirrorLegacy, so the reader takes from the JSON that the mirror is a legacy one and
		// chooses the variant afresh from alpha and mask.
		UVornicBasicMaterial* Mirror = Make(EType::eVornicMirror, TEXT("MirrorLegacyTranslucent"));
		Mirror->SetScalarParameterValue(TEXT("Alpha"), Case.Alpha);
		Mirror->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.5f, 0.5f, 0.25f, 1.f));
		const TSharedPtr<FJsonObject> Json = FVornicMaterialUtils::ToJsonObject(Mirror);
		ASSERT_TRUE(Json->HasField(TEXT("Mirror")));
		// The mask is put straight into the JSON, which spares the source an opacity texture and
		// shows that the reader goes by this field.
		Json->SetBoolField(TEXT("HasOpacityTexture"), Case.bMask);
		UVornicBasicMaterial* Back = FVornicMaterialUtils::FromJsonObject(Json, Data, World->GameState);
		ASSERT_NE(Back, nullptr);
		EXPECT_EQ(Parent(Back), Case.Master);
		EXPECT_EQ(Back->ParentMaterialName, Case.Master);
		ExpectColor(Vector(Back, TEXT("Color")), FLinearColor(0.5f, 0.5f, 0.25f, 1.f));
	}

	// A metal with a roughness texture comes back with it and roughness 1; without one, with its value.
	UTexture2D* Rough = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	// The JSON refers to a texture instead of holding its pixels, so the texture has to be
	// registered under a path before the reader can hand back the same object.
	Data->AddTexture(TEXT("/textures/brushed"), Rough);
	for (const bool bMapped : {true, false})
	{
		SCOPED_TRACE(bMapped ? "with a roughness map" : "without");
		UVornicBasicMaterial* Metal = Make(EType::eVornicMetal, TEXT("GeneralMaterial"));
		Metal->SetScalarParameterValue(TEXT("Alpha"), 1.f);
		Metal->SetScalarParameterValue(TEXT("Roughness"), 0.35f);
		if (bMapped)
		{
			Metal->SetTextureParameterValue(TEXT("RoughnessTexture"), Rough);
		}
		const TSharedPtr<FJsonObject> Json = FVornicMaterialUtils::ToJsonObject(Metal);
		EXPECT_EQ(Json->GetObjectField(TEXT("Metal"))->HasField(TEXT("RoughnessMap")), bMapped);
		UVornicBasicMaterial* Back = FVornicMaterialUtils::FromJsonObject(Json, Data, World->GameState);
		ASSERT_NE(Back, nullptr);
		EXPECT_EQ(Back->GetTextureOverride(TEXT("RoughnessTexture")), bMapped ? Rough : nullptr);
		EXPECT_FLOAT_EQ(Scalar(Back, TEXT("Roughness")), bMapped ? 1.f : 0.35f);
		// "Metalic" is the parameter's name as the code spells it; asking for it in the usual
		// spelling would give -1.
		EXPECT_FLOAT_EQ(Scalar(Back, TEXT("Metalic")), 1.f);
	}

	// Light-baked and video materials have no section: they are never rebuilt from JSON.
	for (const auto& [Type, Master] : {std::pair{EType::eVornicLightBake, TEXT("Default")}, std::pair{EType::eVornicVideo, TEXT("VideoMaterial")}})
	{
		UVornicBasicMaterial* Material = Make(Type, Master);
		// The writer still produces an object with the type's name for these materials. Only the
		// section is missing, so it is the reader that turns them down.
		const TSharedPtr<FJsonObject> Json = FVornicMaterialUtils::ToJsonObject(Material);
		ASSERT_TRUE(Json.IsValid());
		EXPECT_FALSE(Json->HasField(TEXT("DefaultMaterial")));
		EXPECT_EQ(FVornicMaterialUtils::FromJsonObject(Json, Data, World->GameState), nullptr) << TCHAR_TO_UTF8(*Json->GetStringField(TEXT("MaterialType")));
	}
}

TEST_F(MaterialModelTest, JsonThatIsIncompleteGivesTheFallbacks)
{
	// A missing alpha reads as 0 and so chooses a translucent master.
	UVornicBasicMaterial* Paint = Make(EType::eVornicDefault, TEXT("Default"));
	Paint->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	const TSharedPtr<FJsonObject> Json = FVornicMaterialUtils::ToJsonObject(Paint);
	// This alpha stands at the top of the object, beside the type's section, and it is the one
	// that decides the master: with it gone, the material written as opaque comes back on
	// DefaultTranslucent.
	Json->RemoveField(TEXT("Alpha"));
	UVornicBasicMaterial* Back = FVornicMaterialUtils::FromJsonObject(Json, Data, World->GameState);
	ASSERT_NE(Back, nullptr);
	EXPECT_EQ(Parent(Back), TEXT("DefaultTranslucent"));

	// No type section, an empty object, absent inputs: nothing is built.
	Json->RemoveField(TEXT("DefaultMaterial"));
	EXPECT_EQ(FVornicMaterialUtils::FromJsonObject(Json, Data, World->GameState), nullptr);
	EXPECT_EQ(FVornicMaterialUtils::FromJsonObject(MakeShared<FJsonObject>(), Data, World->GameState), nullptr);
	EXPECT_EQ(FVornicMaterialUtils::FromJsonObject(nullptr, Data, World->GameState), nullptr);
	EXPECT_FALSE(FVornicMaterialUtils::ToJsonObject(nullptr).IsValid());
}

TEST_F(MaterialModelTest, ConversionCarriesOverWhatTheTypesShare)
{
	// Default to Metal: metallic, specular from the red of the specular colour, roughness from reflectivity.
	UVornicBasicMaterial* Steel = Make(EType::eVornicDefault, TEXT("Default"));
	Steel->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	Steel->SetScalarParameterValue(TEXT("Reflectivity"), 0.3f);
	// Red differs from green and blue so that the result shows which channel is used: the metal's
	// specular must be 0.25. Its roughness is one minus the reflectivity, 1 - 0.3 = 0.7.
	Steel->SetVectorParameterValue(TEXT("Specular"), FLinearColor(0.25f, 0.5f, 0.5f, 1.f));
	FVornicMaterialUtils::ConvertTo(Steel, Data, EType::eVornicMetal);
	EXPECT_EQ(Steel->MaterialType, EType::eVornicMetal);
	EXPECT_FLOAT_EQ(Scalar(Steel, TEXT("Metalic")), 1.f);
	EXPECT_FLOAT_EQ(Scalar(Steel, TEXT("Specular")), 0.25f);
	EXPECT_FLOAT_EQ(Scalar(Steel, TEXT("Roughness")), 0.7f);

	// Matte to Glass starts at the IOR of water; glass again sets both etas and its fixed alpha.
	UVornicBasicMaterial* Pane = Make(EType::eVornicMatte, TEXT("Default"));
	Pane->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	FVornicMaterialUtils::ConvertTo(Pane, Data, EType::eVornicGlass);
	EXPECT_EQ(Parent(Pane), TEXT("Glass"));
	EXPECT_FLOAT_EQ(Scalar(Pane, TEXT("IOR")), 1.33f);
	// Matte had no IOR to hand over, so 1.33 was the start value. The second conversion has a
	// source with an IOR and must keep the 1.5. It goes from Glass to Glass and still does its
	// work, writing both etas and the alpha of 0.65.
	Pane->SetScalarParameterValue(TEXT("IOR"), 1.5f);
	FVornicMaterialUtils::ConvertTo(Pane, Data, EType::eVornicGlass);
	EXPECT_FLOAT_EQ(Scalar(Pane, TEXT("IOR")), 1.5f);
	EXPECT_FLOAT_EQ(ExtraFloat(Pane, TEXT("EtaOutside")), 1.5f);
	EXPECT_FLOAT_EQ(ExtraFloat(Pane, TEXT("EtaInside")), 1.f);
	EXPECT_FLOAT_EQ(Scalar(Pane, TEXT("Alpha")), 0.65f);

	// Opacity decides the master of the converted material.
	UVornicBasicMaterial* Faded = Make(EType::eVornicPlastic, TEXT("GeneralMaterialTranslucent"));
	// The alpha of 0.4 picks the translucent master and is carried over as it is, unlike a
	// conversion to glass, which replaces it.
	Faded->SetScalarParameterValue(TEXT("Alpha"), 0.4f);
	FVornicMaterialUtils::ConvertTo(Faded, Data, EType::eVornicDefault);
	EXPECT_EQ(Parent(Faded), TEXT("DefaultTranslucent"));
	EXPECT_FLOAT_EQ(Scalar(Faded, TEXT("Alpha")), 0.4f);

	// A red Default material loses its colour on the way to Mirror, and keeps its alpha.
	UVornicBasicMaterial* Red = Make(EType::eVornicDefault, TEXT("Default"));
	Red->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	Red->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.f, 0.f, 1.f));
	FVornicMaterialUtils::ConvertTo(Red, Data, EType::eVornicMirror);
	FLinearColor Color;
	// The colour override is removed, not overwritten with another colour, so the mirror shows its
	// master's own.
	EXPECT_FALSE(Red->GetVectorOverride(TEXT("Color"), Color));
	EXPECT_FLOAT_EQ(Scalar(Red, TEXT("Alpha")), 1.f);

	// Without the target's master (an empty registry) nothing changes.
	UVornicData* Empty = NewObject<UVornicData>(World->GameState);
	UVornicBasicMaterial* Kept = Make(EType::eVornicDefault, TEXT("Default"));
	Kept->SetScalarParameterValue(TEXT("Alpha"), 1.f);
	// The conversion has to give up before touching the type; otherwise the material would call
	// itself Glass while still running on the Default master.
	FVornicMaterialUtils::ConvertTo(Kept, Empty, EType::eVornicGlass);
	EXPECT_EQ(Kept->MaterialType, EType::eVornicDefault);
	EXPECT_EQ(Parent(Kept), TEXT("Default"));
}

TEST_F(MaterialModelTest, ConversionKeepsTexturesAndLightMapAndStartsEachTargetAtItsOwnValues)
{
	UTexture2D* Wood = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	UTexture2D* Rough = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	UTexture2D* LightMap = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);

	// Textures with their tiling and the light map stay; a red colour is lost on targets that set none.
	for (const EType Target : {EType::eVornicMirror, EType::eVornicMatte, EType::eVornicShinyMetal})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FVornicMaterialUtils::GetMaterialTypeName(Target)));
		UVornicBasicMaterial* Red = Make(EType::eVornicDefault, TEXT("Default"));
		Red->SetScalarParameterValue(TEXT("Alpha"), 1.f);
		Red->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.f, 0.f, 1.f));
		Red->SetTextureParameterValue(TEXT("DiffuseTexture"), Wood);
		Red->SetScalarParameterValue(TEXT("DiffuseScaleU"), 2.f);
		// Only the remembered texture is set, not the "LightMap" parameter. After the conversion
		// the parameter holds it too, so a conversion puts the light map back from this member.
		Red->LightMapTexture = LightMap;
		FVornicMaterialUtils::ConvertTo(Red, Data, Target);
		EXPECT_EQ(Red->MaterialType, Target);
		EXPECT_EQ(Vector(Red, TEXT("Color")), FLinearColor(-1, -1, -1, -1));
		EXPECT_EQ(Red->GetTextureOverride(TEXT("DiffuseTexture")), Wood);
		EXPECT_FLOAT_EQ(Scalar(Red, TEXT("DiffuseScaleU")), 2.f);
		EXPECT_EQ(Red->GetTextureOverride(TEXT("LightMap")), LightMap);
		EXPECT_FLOAT_EQ(Scalar(Red, TEXT("Alpha")), 1.f);
	}

	// A roughness texture: Plastic keeps it with roughness 1, Metal gets 0.2; without one the value carries.
	struct FRoughCase
	{
		EType Target;
		bool bTexture;
		float Roughness;
	};
	// With a texture the old value of 0.35 is dropped, for 1 on Plastic and 0.2 on Metal. The
	// Metal rows convert to the type the material already has, which again runs the full
	// conversion.
	const FRoughCase RoughCases[] = {
		{EType::eVornicPlastic, true, 1.f}, {EType::eVornicMetal, true, 0.2f}, {EType::eVornicPlastic, false, 0.35f}, {EType::eVornicMetal, false, 0.35f}};
	for (const FRoughCase& Case : RoughCases)
	{
		SCOPED_TRACE(testing::Message() << int32(Case.Target) << (Case.bTexture ? " with a roughness texture" : " without"));
		UVornicBasicMaterial* Metal = Make(EType::eVornicMetal, TEXT("GeneralMaterial"));
		Metal->SetScalarParameterValue(TEXT("Alpha"), 1.f);
		Metal->SetScalarParameterValue(TEXT("Roughness"), 0.35f);
		if (Case.bTexture)
		{
			Metal->SetTextureParameterValue(TEXT("RoughnessTexture"), Rough);
		}
		FVornicMaterialUtils::ConvertTo(Metal, Data, Case.Target);
		EXPECT_EQ(Metal->GetTextureOverride(TEXT("RoughnessTexture")), Case.bTexture ? Rough : nullptr);
		EXPECT_FLOAT_EQ(Scalar(Metal, TEXT("Roughness")), Case.Roughness);
	}

	// Opacity: a translucent material becomes glass at 0.65; with an opacity texture Default is masked.
	struct FOpacityCase
	{
		EType Target;
		bool bMask;
		const TCHAR* Master;
		float Alpha;
	};
	// Glass replaces the alpha of 0.4 with its fixed 0.65. Default keeps 0.4, but because of the
	// opacity texture it goes to MaskMaterial and not to DefaultTranslucent.
	for (const FOpacityCase& Case : {FOpacityCase{EType::eVornicGlass, false, TEXT("Glass"), 0.65f}, FOpacityCase{EType::eVornicDefault, true, TEXT("MaskMaterial"), 0.4f}})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Master));
		UVornicBasicMaterial* Faded = Make(EType::eVornicPlastic, TEXT("GeneralMaterialTranslucent"));
		Faded->SetScalarParameterValue(TEXT("Alpha"), 0.4f);
		Faded->SetTextureParameterValue(TEXT("OpacityTexture"), Case.bMask ? Wood : nullptr);
		FVornicMaterialUtils::ConvertTo(Faded, Data, Case.Target);
		EXPECT_EQ(Parent(Faded), Case.Master);
		EXPECT_EQ(Faded->ParentMaterialName, Case.Master);
		EXPECT_FLOAT_EQ(Scalar(Faded, TEXT("Alpha")), Case.Alpha);
	}

	// Glass to ThinGlass keeps no IOR or roughness of its own: the master's show.
	UVornicBasicMaterial* Pane = Make(EType::eVornicGlass, TEXT("Glass"));
	Pane->SetScalarParameterValue(TEXT("IOR"), 1.7f);
	Pane->SetScalarParameterValue(TEXT("Roughness"), 0.3f);
	// The instance's 1.7 and 0.3 are cleared rather than carried over, which the reader reports as
	// -1 for both.
	FVornicMaterialUtils::ConvertTo(Pane, Data, EType::eVornicThinGlass);
	EXPECT_EQ(Scalar(Pane, TEXT("IOR")), -1.f);
	EXPECT_EQ(Scalar(Pane, TEXT("Roughness")), -1.f);

	// An emitter's colour is both colours of a Default; a Default's emission is the emitter's colour.
	UVornicBasicMaterial* Lamp = Make(EType::eVornicEmitter, TEXT("Emitter"));
	Lamp->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.5f, 0.f, 1.f));
	FVornicMaterialUtils::ConvertTo(Lamp, Data, EType::eVornicDefault);
	ExpectColor(Vector(Lamp, TEXT("Color")), FLinearColor(1.f, 0.5f, 0.f, 1.f));
	ExpectColor(Vector(Lamp, TEXT("Emission")), FLinearColor(1.f, 0.5f, 0.f, 1.f));
	EXPECT_FLOAT_EQ(Scalar(Lamp, TEXT("Reflectivity")), 0.2f) << "an emitter has no roughness";
	// Colour and emission were equal after the first conversion. They are set apart here so that
	// the way back shows which of them the emitter takes: the blue emission, not the grey colour.
	Lamp->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.2f, 0.2f, 0.2f, 1.f));
	Lamp->SetVectorParameterValue(TEXT("Emission"), FLinearColor(0.f, 0.f, 1.f, 1.f));
	FVornicMaterialUtils::ConvertTo(Lamp, Data, EType::eVornicEmitter);
	ExpectColor(Vector(Lamp, TEXT("Color")), FLinearColor(0.f, 0.f, 1.f, 1.f));
	EXPECT_FLOAT_EQ(Scalar(Lamp, TEXT("Strength")), 2.f);

	// Velvet runs on Default and takes the master's own colour for its extra colours, since the
	// instance's colour was cleared first.
	UVornicBasicMaterial* Cloth = Make(EType::eVornicDefault, TEXT("Default"));
	Cloth->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.f, 0.f, 1.f));
	FVornicMaterialUtils::ConvertTo(Cloth, Data, EType::eVornicVelvet);
	EXPECT_EQ(Parent(Cloth), TEXT("Default"));
	FLinearColor MasterColor(-1, -1, -1, -1);
	// The expected colour is read from the master asset, so the test still holds when that asset's
	// colour is changed.
	ASSERT_TRUE(Data->GetUnrealMaterial(TEXT("Default"))->GetVectorParameterValue(FMaterialParameterInfo(TEXT("Color")), MasterColor));
	ExpectColor(ExtraColor(Cloth, TEXT("Reflectance")), MasterColor);
	ExpectColor(ExtraColor(Cloth, TEXT("HorizonScatteringColor")), MasterColor);
	EXPECT_FLOAT_EQ(ExtraFloat(Cloth, TEXT("BackScattering")), 0.6f);
}

// Each type's extra values at their defaults, and nothing else.
TEST_F(MaterialModelTest, ResettingExtraValuesStoresTheTypesDefaults)
{
	struct FCase
	{
		EType Type;
		const TCHAR* Master;
		TArray<TPair<FString, FVariant>> Extras;
	};
	// The checks below compare the variant's type as well as its value, so this has to be a bool:
	// a float 0 would not count as the same extra.
	const FVariant NoCap(false);
	const FCase Cases[] = {
		{EType::eVornicGlass, TEXT("Glass"),
			{{TEXT("EtaOutside"), FVariant(1.f)}, {TEXT("EtaInside"), FVariant(1.4f)}, {TEXT("StrengthDispersion"), FVariant(0.f)},
				{TEXT("EnableDispersion"), FVariant(false)}, {TEXT("EnableLightDepthCap"), NoCap}}},
		{EType::eVornicThinGlass, TEXT("Glass"), {{TEXT("EnableLightDepthCap"), NoCap}}},
		{EType::eVornicMetal, TEXT("GeneralMaterial"),
			{{TEXT("Eta"), FVariant(FLinearColor(1.77f, 1.02f, 0.72f, 1.f))}, {TEXT("K"), FVariant(FLinearColor(7.98f, 6.63f, 5.76f, 1.f))},
				{TEXT("EnableLightDepthCap"), NoCap}}},
		{EType::eVornicPlastic, TEXT("GeneralMaterial"),
			{{TEXT("ReflectionColor"), FVariant(FLinearColor(0.84f, 0.84f, 0.84f, 1.f))}, {TEXT("EnableFresnel"), FVariant(true)},
				{TEXT("Eta"), FVariant(1.45f)}, {TEXT("EnableLightDepthCap"), NoCap}}},
		{EType::eVornicDefault, TEXT("Default"), {{TEXT("Ambient"), FVariant(FLinearColor(0.3f, 0.15f, 0.f, 0.3f))}, {TEXT("EnableLightDepthCap"), NoCap}}},
		{EType::eVornicMirror, TEXT("Mirror"), {}},
		{EType::eVornicEmitter, TEXT("Emitter"), {}},
		{EType::eVornicVideo, TEXT("VideoMaterial"), {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FVornicMaterialUtils::GetMaterialTypeName(Case.Type)));
		UVornicBasicMaterial* Material = Make(Case.Type, Case.Master);
		// Only Default derives an extra from this colour: its ambient is 0.3 times (1, 0.5, 0, 1),
		// that is (0.3, 0.15, 0, 0.3). The other expected values are fixed.
		Material->SetVectorParameterValue(TEXT("Color"), FLinearColor(1.f, 0.5f, 0.f, 1.f));
		// A reset has to clear the map before filling it. Left over, this entry would make the
		// count one too many, even with every expected extra present.
		Material->SetExtraParam(TEXT("Stale"), FVariant(5.f));
		FVornicMaterialUtils::ResetExraParams(Material);
		const TMap<FString, FVariant>& Extras = Material->GetExtraParams();
		EXPECT_EQ(Extras.Num(), Case.Extras.Num());
		for (const TPair<FString, FVariant>& Expected : Case.Extras)
		{
			const FVariant* Found = Extras.Find(Expected.Key);
			ASSERT_NE(Found, nullptr) << TCHAR_TO_UTF8(*Expected.Key);
			EXPECT_EQ(Found->GetType(), Expected.Value.GetType()) << TCHAR_TO_UTF8(*Expected.Key);
			EXPECT_TRUE(*Found == Expected.Value) << TCHAR_TO_UTF8(*Expected.Key);
		}
	}
}

// The material actor's parameter events on one machine ---------------------------------------------

TEST_F(MaterialModelTest, EmissionTurnsAMaterialPlasticWhenOffAndDefaultWhenLit)
{
	AVornicMaterial* Dim = Actor(EType::eVornicDefault);
	// A small strength such as 0.005 already counts as off: the material turns Plastic and its
	// emission is set to black with alpha 1, not left unset.
	Dim->Multicast_ChangeEmission(0.005f);
	EXPECT_EQ(Dim->BasicMaterial->MaterialType, EType::eVornicPlastic);
	ExpectColor(Vector(Dim, TEXT("Emission")), FLinearColor(0, 0, 0, 1));
	EXPECT_TRUE(Dim->bChanged);

	AVornicMaterial* Lit = Actor(EType::eVornicPlastic);
	FVornicMaterialUtils::SetBaseColor(Lit->BasicMaterial, FLinearColor(0.5f, 0.2f, 0.1f, 1.f));
	// The event converts the Plastic to Default and lights it with its own base colour times the
	// strength: (0.5, 0.2, 0.1, 1) times 2 gives (1, 0.4, 0.2, 2). The alpha is multiplied too, so
	// it goes above 1.
	Lit->Multicast_ChangeEmission(2.f);
	EXPECT_EQ(Lit->BasicMaterial->MaterialType, EType::eVornicDefault);
	ExpectColor(Vector(Lit, TEXT("Emission")), FLinearColor(1.f, 0.4f, 0.2f, 2.f));
}

TEST_F(MaterialModelTest, AColourChangeKeepsTheEmissionStrengthAndPaintFlakesTakeTheirOwnIndex)
{
	struct FCase
	{
		const TCHAR* What;
		FLinearColor Emission;
		FLinearColor Expected;
	};
	const FLinearColor Green(0.f, 1.f, 0.f, 1.f);
	// The strength is the largest of the old emission's four channels. (0.2, 0.5, 0.1, 0.3) gives
	// 0.5, so the new emission is (0, 0.5, 0, 0.5); (0, 0, 0, 1) gives 1 by its alpha. An emission
	// of zero stays zero, so recolouring does not light a dark material.
	const FCase Cases[] = {
		{TEXT("no emission"), FLinearColor(0, 0, 0, 0), FLinearColor(0, 0, 0, 0)},
		{TEXT("the largest channel"), FLinearColor(0.2f, 0.5f, 0.1f, 0.3f), Green * 0.5f},
		{TEXT("the alpha channel counts"), FLinearColor(0, 0, 0, 1), Green},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.What));
		AVornicMaterial* Material = Actor(EType::eVornicDefault);
		Material->BasicMaterial->SetVectorParameterValue(TEXT("Emission"), Case.Emission);
		Material->Multicast_ChangeMaterialColor(Green, 0);
		ExpectColor(FVornicMaterialUtils::GetBaseColor(Material->BasicMaterial), Green);
		ExpectColor(Vector(Material, TEXT("Emission")), Case.Expected);
	}

	AVornicMaterial* Paint = Actor(EType::eVornicMetallicPaint);
	FVornicMaterialUtils::SetBaseColor(Paint->BasicMaterial, FLinearColor(0.3f, 0.3f, 0.3f, 1.f));
	// Set beforehand so that the 0 expected below is known to be written by the event; a value
	// never stored would read as -1.
	Paint->BasicMaterial->SetScalarParameterValue(TEXT("CoatThickness"), 0.8f);
	// Index 1 aims at the flakes and leaves the base colour alone, while index 0 further down
	// changes the base colour. Recolouring the flakes also sets the coat thickness and the flakes'
	// depth variation to 0.
	Paint->Multicast_ChangeMaterialColor(Green, 1);
	ExpectColor(Vector(Paint, TEXT("FlakesColor")), Green);
	ExpectColor(FVornicMaterialUtils::GetBaseColor(Paint->BasicMaterial), FLinearColor(0.3f, 0.3f, 0.3f, 1.f));
	EXPECT_EQ(Scalar(Paint, TEXT("CoatThickness")), 0.f);
	EXPECT_EQ(Scalar(Paint, TEXT("FlakesDepthVariation")), 0.f);
	Paint->Multicast_ChangeMaterialColor(Green, 0);
	ExpectColor(FVornicMaterialUtils::GetBaseColor(Paint->BasicMaterial), Green);

	// Every other type takes the colour where its master keeps its base colour, and a node's own
	// attached copy follows; the authority marks the material edited.
	for (const EType Type : {EType::eVornicPlastic, EType::eVornicWater, EType::eVornicThinSSS})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FVornicMaterialUtils::GetMaterialTypeName(Type)));
		AVornicMaterial* Other = Actor(Type);
		UVornicBasicMaterial* Own = FVornicMaterialUtils::DuplicateMaterial(Other->BasicMaterial, Other);
		// Own is not the actor's BasicMaterial. The event can reach it because AttachTo enters it
		// in the actor's list of attached materials.
		Own->AttachTo(Other);
		Other->Multicast_ChangeMaterialColor(Green, 0);
		ExpectColor(FVornicMaterialUtils::GetBaseColor(Other->BasicMaterial), Green);
		ExpectColor(FVornicMaterialUtils::GetBaseColor(Own), Green);
		EXPECT_TRUE(Other->bChanged);
	}
}

TEST_F(MaterialModelTest, RoughnessIsReadPerTypeAndShinyMetalBecomesMetal)
{
	AVornicMaterial* Shiny = Actor(EType::eVornicShinyMetal);
	Shiny->Multicast_ChangeRoughness(0.3f);
	EXPECT_EQ(Shiny->BasicMaterial->MaterialType, EType::eVornicMetal);
	EXPECT_FLOAT_EQ(Scalar(Shiny, TEXT("Roughness")), 0.3f);

	AVornicMaterial* Plain = Actor(EType::eVornicDefault);
	// Default stores its roughness the other way round, as a reflectivity of 1 - 0.3 = 0.7, which
	// matches how GetRoughness reads it.
	Plain->Multicast_ChangeRoughness(0.3f);
	EXPECT_FLOAT_EQ(Scalar(Plain, TEXT("Reflectivity")), 0.7f);

	AVornicMaterial* Matte = Actor(EType::eVornicMatte);
	Matte->Multicast_ChangeRoughness(0.3f);
	EXPECT_EQ(Scalar(Matte, TEXT("Roughness")), -1.f) << "a matte material has no roughness to set";
	// The mark follows the event and not its effect: the matte material counts as edited although
	// no value was stored.
	EXPECT_TRUE(Matte->bChanged);
}

TEST_F(MaterialModelTest, EventsThatChangeNothingLeaveTheMaterialUnmarked)
{
	AVornicMaterial* Material = Actor(EType::eVornicGlass);
	// This local hides the fixture's Parent() helper for the rest of the test.
	const FString Parent = Material->BasicMaterial->ParentMaterialName;
	// ConvertTo would rework glass even when asked for the type it already has, so the event must
	// leave before converting to keep the material unmarked.
	Material->Multicast_ChangeMaterialType(EType::eVornicGlass);
	EXPECT_FALSE(Material->bChanged);
	EXPECT_EQ(Material->BasicMaterial->ParentMaterialName, Parent);

	// Without a basic material only specular and IOR mark the material.
	AVornicMaterial* Empty = World->GetWorld()->SpawnActor<AVornicMaterial>();
	Empty->Multicast_ChangeRoughness(0.5f);
	Empty->Multicast_ChangeMaterialColor(FLinearColor::Red, 0);
	Empty->Multicast_ChangeWaterDepth(0.5f);
	// Checked before the IOR event, because that one raises the flag and the three events above
	// could no longer be judged.
	EXPECT_FALSE(Empty->bChanged);
	Empty->Multicast_ChangeIOR(1.5f);
	EXPECT_TRUE(Empty->bChanged);

	AVornicMaterial* Water = Actor(EType::eVornicWater);
	// Both events scale what they are given, each by its own factor: a depth of 0.5 is stored as
	// 500 and a strength of 0.2 as 20. "VisibleStrenth" is the parameter's name as spelled in the
	// code.
	Water->Multicast_ChangeWaterDepth(0.5f);
	Water->Multicast_ChangeVisibleStrength(0.2f);
	EXPECT_FLOAT_EQ(Scalar(Water, TEXT("WaterDepth")), 500.f);
	EXPECT_FLOAT_EQ(Scalar(Water, TEXT("VisibleStrenth")), 20.f);
}

namespace
{
	// A scene document open in a folder of its own, whose resources folder is <folder>/scene.
	class MaterialTextureFilesTest : public MaterialModelTest
	{
	protected:
		void SetUp() override
		{
			MaterialModelTest::SetUp();
			std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-mat-XXXXXX").string();
			// mkdtemp writes the folder's real name over the trailing X's, so the pattern must be
			// a writable string and Root is taken from it only afterwards.
			ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
			Root = Pattern;
			std::filesystem::create_directories(Root / "scene");
			// The package manager is a singleton that outlives the test, so the path is remembered
			// here and put back in TearDown; otherwise later tests would find a deleted folder as
			// their scene.
			SavedDocument = FVornicVRPackageManager::Get().MainDocumentPath;
			FVornicVRPackageManager::Get().MainDocumentPath = UTF8_TO_TCHAR((Root / "scene.vdoc").string().c_str());
			Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
			UVornicBasicMaterial* Basic = Make(EType::eVornicDefault, TEXT("Default"));
			Texture = UTexture2D::CreateTransient(8, 4, PF_B8G8R8A8);
			ASSERT_NE(Texture, nullptr);
			// This texture is what the save tests write out, and the load tests take any other
			// texture in the slot as the sign that a file has arrived.
			Basic->SetTextureParameterValue(TEXT("DiffuseTexture"), Texture);
			Material->SetBasicMaterial(Basic, false);
		}
		void TearDown() override
		{
			FVornicVRPackageManager::Get().MainDocumentPath = SavedDocument;
			std::error_code Ignored;
			// The overload with an error code reports a failure through Ignored instead of
			// throwing, so a folder that cannot be removed does not fail the test.
			std::filesystem::remove_all(Root, Ignored);
		}
		// Paths are relative to Root and not to the resources folder, so a file in that folder is
		// asked for as "scene/...".
		bool Exists(const char* Relative) const { return std::filesystem::exists(Root / Relative); }

		std::filesystem::path Root;
		FString SavedDocument;
		AVornicMaterial* Material = nullptr;
		UTexture2D* Texture = nullptr;
	};
}

TEST_F(MaterialTextureFilesTest, SavedTexturesAreValidImagesInsideTheResourcesFolder)
{
	// The asking script hears, one tick later, the file name written and whether it was.
	UVornicLuaExecutionManager* Book = UVornicLuaExecutionManager::Get(World->GameState->EventManagerActor);
	ASSERT_NE(Book, nullptr);
	const VornicLuaTests::FFinishedRuns Runs(Book);
	// Context is the number passed to the save and comes back as the key of its report. The report
	// must be absent before the tick and present after it. bSuccess is true even for a refused
	// save, since the run itself finished; whether a file was written stands in the third output.
	auto ExpectReport = [&](int64 Context, const TCHAR* Name, bool bSaved) {
		EXPECT_EQ(Runs.Find(Context), nullptr) << "reported on the next tick";
		World->Tick();
		const FVornicFinishedExecution* Report = Runs.Find(Context);
		ASSERT_NE(Report, nullptr) << Context;
		EXPECT_TRUE(Report->bSuccess);
		ASSERT_EQ(Report->Outputs.Num(), 3);
		// The type is asserted before the value is read because the static_cast below checks
		// nothing itself.
		ASSERT_EQ(Report->Outputs[1]->GetType(), EDynamicPortDataType::eString);
		EXPECT_EQ(static_cast<const FStringData&>(*Report->Outputs[1]).Value, Name) << Context;
		ASSERT_EQ(Report->Outputs[2]->GetType(), EDynamicPortDataType::eBoolean);
		EXPECT_EQ(static_cast<const FBooleanData&>(*Report->Outputs[2]).Value, bSaved) << Context;
	};
	// Calling the _Implementation runs the function's body directly, without the engine's remote
	// call. The name has no extension, so png is chosen and the report must give the completed
	// name.
	Material->Clients_SaveTexture_Implementation(TEXT("wood"), 7);
	ASSERT_TRUE(Exists("scene/wood.png"));
	// The shell answers non-zero when the command is not installed as well as when the image is
	// faulty, so the test needs pngcheck on the machine. The quotes keep the path in one piece.
	const std::string Check = "pngcheck -q '" + (Root / "scene/wood.png").string() + "' >/dev/null 2>&1";
	EXPECT_EQ(std::system(Check.c_str()), 0) << "pngcheck accepts the saved texture";
	ExpectReport(7, TEXT("wood.png"), true);

	Material->Clients_SaveTexture_Implementation(TEXT("wood.jpg"), 8);
	EXPECT_TRUE(Exists("scene/wood.jpg"));
	ExpectReport(8, TEXT("wood.jpg"), true);

	// Only png and jpeg are written; names leaving the folder are refused.
	Material->Clients_SaveTexture_Implementation(TEXT("wood.bmp"), 9);
	EXPECT_FALSE(Exists("scene/wood.bmp"));
	ExpectReport(9, TEXT(""), false);
	for (const TCHAR* Escape : {TEXT("../escape"), TEXT("sub/../../escape.png"), TEXT("/tmp/escape.png")})
	{
		// The second name starts inside the folder and leaves it further on, so looking for a
		// leading ".." would not be enough. Seen from Root/scene, the first two would both land on
		// Root/escape.png, which is checked below.
		Material->Clients_SaveTexture_Implementation(Escape, 10);
	}
	EXPECT_FALSE(Exists("escape.png"));
	EXPECT_FALSE(std::filesystem::exists("/tmp/escape.png"));
}

// A loaded image becomes the diffuse and opacity texture; one with alpha moves the material onto the
// mask master, keeping its type and values. A texture a script sets is noted for the room.
TEST_F(MaterialTextureFilesTest, ALoadedImageWithAlphaMovesTheMaterialOntoTheMaskMaster)
{
	UVornicBasicMaterial* Before = Material->BasicMaterial;
	Before->SetScalarParameterValue(TEXT("Roughness"), 0.25f);
	UTexture2D* Image = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	FExternalImagesData Opaque;
	Opaque.Name = TEXT("image");
	Opaque.Texture = Image;
	// An image without alpha needs no other master: the same basic material object stays and takes
	// the image in both slots.
	Material->AssignTextureToObject(Opaque);
	EXPECT_EQ(Material->BasicMaterial, Before);
	EXPECT_EQ(Before->GetTextureOverride(TEXT("DiffuseTexture")), Image);
	EXPECT_EQ(Before->GetTextureOverride(TEXT("OpacityTexture")), Image);
	EXPECT_FLOAT_EQ(Scalar(Before, TEXT("HasAlphaChannel")), 0.f);
	EXPECT_TRUE(Material->bChanged);

	FExternalImagesData WithAlpha = Opaque;
	WithAlpha.HasAlpha = true;
	Material->AssignTextureToObject(WithAlpha);
	// Read again from the actor, because the image with alpha made it replace its basic material;
	// Before is now the old one. Its roughness of 0.25 must be found on the new object.
	UVornicBasicMaterial* Masked = Material->BasicMaterial;
	ASSERT_NE(Masked, Before);
	EXPECT_EQ(Parent(Masked), TEXT("MaskMaterial"));
	EXPECT_EQ(Masked->MaterialType, Before->MaterialType);
	EXPECT_FLOAT_EQ(Scalar(Masked, TEXT("HasAlphaChannel")), 1.f);
	EXPECT_EQ(Masked->GetTextureOverride(TEXT("DiffuseTexture")), Image);
	EXPECT_EQ(Masked->GetTextureOverride(TEXT("OpacityTexture")), Image);
	EXPECT_FLOAT_EQ(Scalar(Masked, TEXT("Roughness")), 0.25f);

	UVornicCollabSceneSession* Room = NewObject<UVornicCollabSceneSession>(World->GameState);
	Room->bActive = true;
	Material->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	// No inside.png exists in this test's folder, yet the note is expected at once: it records the
	// script's request and does not wait for a file to load.
	Material->SetMaterialTexture(TEXT("inside.png"));
	ASSERT_FALSE(Room->GetLogicNotes().IsEmpty());
	EXPECT_EQ(Room->GetLogicNotes().Last().Kind, TEXT("tex"));
	EXPECT_EQ(Room->GetLogicNotes().Last().Text, TEXT("inside.png"));
}

TEST_F(MaterialTextureFilesTest, TextureReferencesNamingAPathAreRefused)
{
	// A file beside the resources folder that a reference with ".." would reach.
	UTexture2D* Outside = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	// The file really exists outside the folder. Were it missing, a reference that was wrongly
	// followed would also load nothing and go unnoticed.
	ASSERT_TRUE(UVornicData::SaveTextureToFile(Outside, UTF8_TO_TCHAR((Root / "outside.png").string().c_str())));
	UVornicBasicMaterial* Basic = Material->BasicMaterial;
	for (const TCHAR* File : {TEXT("../outside.png"), TEXT("../outside"), TEXT("..")})
	{
		TSharedPtr<FJsonObject> Reference = MakeShared<FJsonObject>();
		Reference->SetStringField(TEXT("file"), File);
		FVornicMaterialUtils::LoadTextureIntoMaterial(Basic, Reference, TEXT("Roughness"), Data);
		// The material's own texture request is refused before any file is looked at.
		FScopedLogCapture Log;
		Material->SetMatByTexture(File);
		// The capture is made anew on every pass of the loop, so the count of one holds for each
		// name on its own.
		EXPECT_EQ(Log.CountMatching(TEXT("leaves its folder is refused")), 1) << TCHAR_TO_UTF8(File);
	}
	// A plain name inside the folder loads; the refused ones started nothing.
	ASSERT_TRUE(UVornicData::SaveTextureToFile(Outside, UTF8_TO_TCHAR((Root / "scene/inside.png").string().c_str())));
	Material->SetMatByTexture(TEXT("inside.png"));
	// Success is seen by comparing with the texture from SetUp. The basic material is fetched from
	// the actor on every pass, because loading an image may replace it.
	UTexture* Loaded = nullptr;
	// Work done on other threads answers through the game-thread queue.
	VornicTests::RunFramesUntil([&] { return (Loaded = Material->BasicMaterial->GetTextureOverride(TEXT("DiffuseTexture"))) != Texture; }, [&] {
		FGameThreadQueue::WaitForWork(0.01);
		World->Tick();
	});
	EXPECT_NE(Loaded, Texture);
	// Checked only after a permitted file has come through the same queue, so a load started by
	// the refused references would have had time to answer.
	EXPECT_EQ(Basic->GetTextureOverride(TEXT("RoughnessTexture")), nullptr);
}

TEST_F(MaterialTextureFilesTest, SlotsAreListedInTheirOrderAndReferencesFindTheirFileByName)
{
	UVornicBasicMaterial* Slotted = Make(EType::eVornicDefault, TEXT("Default"));
	for (const TCHAR* Prefix : {TEXT("Roughness"), TEXT("Opacity"), TEXT("Normal"), TEXT("Bump"), TEXT("Diffuse")})
	{
		// The slots are filled in exactly the reverse of the expected order, so a listing that
		// merely repeats the order of setting would fail.
		Slotted->SetTextureParameterValue(FName(FString(Prefix) + TEXT("Texture")), Texture);
	}
	TArray<FVornicMaterialTextureInfo> Slots;
	FVornicMaterialUtils::ListMaterialTextures(Slotted, Slots);
	TArray<FName> Names;
	for (const FVornicMaterialTextureInfo& Slot : Slots)
	{
		Names.Add(Slot.TextureParameter);
	}
	// The outer parentheses keep the commas inside the braces from being read as separate macro
	// arguments.
	EXPECT_EQ(Names, (TArray<FName>{TEXT("DiffuseTexture"), TEXT("BumpTexture"), TEXT("NormalTexture"), TEXT("OpacityTexture"), TEXT("RoughnessTexture")}));

	// A name without a picture of its own: a jpg at the top, or a picture in any letter case further down.
	std::filesystem::create_directories(Root / "scene/deep");
	// Each picture gets a size of its own, 2, 3, 4 or 5, so the width of the loaded texture tells
	// which file was found.
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8), UTF8_TO_TCHAR((Root / "scene/wood.jpg").string().c_str())));
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(3, 3, PF_B8G8R8A8), UTF8_TO_TCHAR((Root / "scene/deep/bark.PNG").string().c_str())));
	// The extensions are tried in their order: a jpg before a jpeg of the same name.
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8), UTF8_TO_TCHAR((Root / "scene/plank.jpg").string().c_str())));
	ASSERT_TRUE(UVornicData::SaveTextureToFile(UTexture2D::CreateTransient(5, 5, PF_B8G8R8A8), UTF8_TO_TCHAR((Root / "scene/plank.jpeg").string().c_str())));
	// The value is the expected width. "bark" exists only in the sub-folder and with an upper-case
	// extension, so it takes the search further down; "plank" must give 4, the jpg, and not 5, the
	// jpeg.
	const TPair<const TCHAR*, int32> Cases[] = {{TEXT("wood"), 2}, {TEXT("bark"), 3}, {TEXT("plank"), 4}};
	for (const TPair<const TCHAR*, int32>& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Key));
		UVornicBasicMaterial* Target = Make(EType::eVornicDefault, TEXT("Default"));
		TSharedPtr<FJsonObject> Reference = MakeShared<FJsonObject>();
		Reference->SetStringField(TEXT("file"), Case.Key);
		TSharedPtr<FJsonObject> Offset = MakeShared<FJsonObject>();
		Offset->SetNumberField(TEXT("u"), 0.25);
		Offset->SetNumberField(TEXT("v"), 0.5);
		Reference->SetObjectField(TEXT("offset"), Offset);
		// "Roughness" is the prefix from which the parameter names are made: RoughnessTexture,
		// RoughnessScaleU, RoughnessOffsetU and so on.
		FVornicMaterialUtils::LoadTextureIntoMaterial(Target, Reference, TEXT("Roughness"), Data);
		// Tiling and offset apply at once; a reference without a scale sets it to 0.
		EXPECT_EQ(Scalar(Target, TEXT("RoughnessScaleU")), 0.f);
		// The 0 is a stored value, as an unset parameter would read -1. A reference that leaves
		// out its scale therefore overwrites the tiling.
		EXPECT_EQ(Scalar(Target, TEXT("RoughnessScaleV")), 0.f);
		EXPECT_EQ(Scalar(Target, TEXT("RoughnessOffsetU")), 0.25f);
		EXPECT_EQ(Scalar(Target, TEXT("RoughnessOffsetV")), 0.5f);
		UTexture2D* Loaded = nullptr;
		VornicTests::RunFramesUntil([&] { return (Loaded = Cast<UTexture2D>(Target->GetTextureOverride(TEXT("RoughnessTexture")))) != nullptr; }, [&] {
			FGameThreadQueue::WaitForWork(0.01);
			World->Tick();
		});
		ASSERT_NE(Loaded, nullptr);
		EXPECT_EQ(Loaded->GetSizeX(), Case.Value);
	}

	// An empty section changes nothing.
	UVornicBasicMaterial* Untouched = Make(EType::eVornicDefault, TEXT("Default"));
	TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Json->SetObjectField(TEXT("Textures"), MakeShared<FJsonObject>());
	// An empty section counts as read, so the answer is true, but HasAlphaChannel is not written
	// either, not even as 0.
	EXPECT_TRUE(FVornicMaterialUtils::ReadTextures(Json, Untouched, Data));
	EXPECT_EQ(Scalar(Untouched, TEXT("HasAlphaChannel")), -1.f);
}
