// Materials, instances, collections and textures made from content descriptions.

#include "Engine/ContentRegistry.h"
#include "Engine/Texture2D.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstance.h"
#include "Materials/MaterialParameterCollection.h"
#include "Templates/Casts.h"
#include "Tests/ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
	const TCHAR* MasterText = TEXT(R"(
Type = Material
Path = /Game/Test/M_Master
BlendMode = Masked
TwoSided = true
OpacityMaskClipValue = 0.25

[Scalar]
Name = Alpha
Default = 0.75

[Vector]
Name = Color
Default = (R=0.5,G=0.25,B=1)

[Texture]
Name = Base
Default = /Game/Test/T_Red
)");
	const TCHAR* TextureText = TEXT(R"(
Type = Texture
Path = /Game/Test/T_Red
Width = 2
Height = 3
SRGB = false
Color = 1, 0, 0, 1
)");
	const TCHAR* InstanceText = TEXT(R"(
Type = MaterialInstance
Path = /Game/Test/MI_Child
Parent = /Game/Test/M_Master.M_Master

[Scalar]
Name = Alpha
Value = 0.125
)");
	const TCHAR* CollectionText = TEXT(R"(
Type = MaterialParameterCollection
Path = /Game/Test/MPC
[Scalar]
Name = Fade
Default = 2.5
[Vector]
Name = Tint
Default = 0, 1, 0
)");
}

TEST(MaterialAssets, LoadedFromDescriptions)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	ASSERT_TRUE(Registry.AddDescriptionFromText(MasterText, TEXT("master")));
	ASSERT_TRUE(Registry.AddDescriptionFromText(TextureText, TEXT("texture")));
	ASSERT_TRUE(Registry.AddDescriptionFromText(InstanceText, TEXT("instance")));
	ASSERT_TRUE(Registry.AddDescriptionFromText(CollectionText, TEXT("collection")));

	UMaterial* Master = Cast<UMaterial>(Registry.LoadAsset(TEXT("/Game/Test/M_Master")));
	ASSERT_NE(Master, nullptr);
	EXPECT_EQ(Master->GetBlendMode(), BLEND_Masked);
	EXPECT_TRUE(Master->IsTwoSided());
	EXPECT_EQ(Master->OpacityMaskClipValue, 0.25f);
	FLinearColor Color;
	ASSERT_TRUE(Master->GetVectorParameterValue(FName(TEXT("Color")), Color));
	EXPECT_EQ(Color, FLinearColor(0.5f, 0.25f, 1.f, 1.f));
	UTexture* Base = nullptr;
	ASSERT_TRUE(Master->GetTextureParameterValue(FName(TEXT("Base")), Base));
	UTexture2D* Red = Cast<UTexture2D>(Base);
	ASSERT_NE(Red, nullptr);
	EXPECT_EQ(Red->GetSizeX(), 2);
	EXPECT_EQ(Red->GetSizeY(), 3);
	EXPECT_FALSE(Red->SRGB);
	// BGRA bytes of opaque red.
	EXPECT_EQ(Red->GetPlatformData()->Mips[0].BulkData.GetData()[2], 255);
	EXPECT_EQ(Red->GetPlatformData()->Mips[0].BulkData.GetData()[0], 0);

	UMaterialInstance* Child = Cast<UMaterialInstance>(Registry.LoadAsset(TEXT("/Game/Test/MI_Child")));
	ASSERT_NE(Child, nullptr);
	EXPECT_EQ(Child->GetMaterial(), Master);
	float Alpha = 0;
	ASSERT_TRUE(Child->GetScalarParameterValue(FName(TEXT("Alpha")), Alpha));
	EXPECT_EQ(Alpha, 0.125f);

	UMaterialParameterCollection* MPC = Cast<UMaterialParameterCollection>(Registry.LoadAsset(TEXT("/Game/Test/MPC")));
	ASSERT_NE(MPC, nullptr);
	bool bFound = false;
	EXPECT_EQ(MPC->GetScalarParameterDefaultValue(FName(TEXT("Fade")), bFound), 2.5f);
	EXPECT_EQ(MPC->GetVectorParameterDefaultValue(FName(TEXT("Tint")), bFound), FLinearColor(0, 1, 0, 1));

	// A missing parent makes no instance.
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT("Type = MaterialInstance\nPath = /Game/Test/MI_Orphan\nParent = /Game/Test/Nothing\n"), TEXT("orphan")));
	EXPECT_EQ(Registry.LoadAsset(TEXT("/Game/Test/MI_Orphan")), nullptr);
}

TEST(MaterialAssets, ProjectMastersDeclareTheirParameters)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	Registry.Scan(FString(UTF8_TO_TCHAR(VORNIC_SOURCE_DIR)) + TEXT("/Content"));
	UMaterial* Default = Cast<UMaterial>(Registry.LoadAsset(TEXT("/Game/Material/Default.Default")));
	ASSERT_NE(Default, nullptr);
	for (const TCHAR* Name : {TEXT("Alpha"), TEXT("Reflectivity")})
	{
		float V = 0;
		EXPECT_TRUE(Default->GetScalarParameterValue(FName(Name), V));
	}
	UMaterialInterface* Translucent = Cast<UMaterialInterface>(Registry.LoadAsset(TEXT("/Game/Material/DefaultTranslucent")));
	ASSERT_NE(Translucent, nullptr);
	EXPECT_EQ(Translucent->GetBlendMode(), BLEND_Translucent);
	UMaterial* Glass = Cast<UMaterial>(Registry.LoadAsset(TEXT("/Game/Material/Glass")));
	ASSERT_NE(Glass, nullptr);
	EXPECT_TRUE(Glass->IsTwoSided());
}

TEST(MaterialAssets, ATextureOfAPictureHasItsSizeAndAPictureThatIsNotThereOrNotPlainGivesNone)
{
	VornicTests::FScratchFolder Folder("vornic-texture-image");
	ASSERT_TRUE(Folder.IsValid());
	ASSERT_TRUE(Folder.Run("convert -size 5x3 xc:red PNG32:mark.png"));
	const FString Description = FString(UTF8_TO_TCHAR(Folder.Path("mark.asset").c_str()));
	FContentRegistry& Registry = FContentRegistry::Get();
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT("Type = Texture\nPath = /Game/Test/T_Mark\nImage = mark.png\n"), Description));
	UTexture2D* Mark = Cast<UTexture2D>(Registry.LoadAsset(TEXT("/Game/Test/T_Mark")));
	ASSERT_NE(Mark, nullptr);
	EXPECT_EQ(Mark->GetSizeX(), 5);
	EXPECT_EQ(Mark->GetSizeY(), 3);
	const uint8* Red = Mark->GetPlatformData()->Mips[0].BulkData.GetData().GetData();
	EXPECT_EQ(Red[2], 255);
	EXPECT_EQ(Red[0], 0);

	const TCHAR* const Refused[] = {TEXT("missing.png"), TEXT("../mark.png"), TEXT("mark.jpg")};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const TCHAR* Name = Refused[Index];
		const FString Path = FString(TEXT("/Game/Test/T_Bad")) + FString::FromInt(Index);
		ASSERT_TRUE(Registry.AddDescriptionFromText(FString::Printf(TEXT("Type = Texture\nPath = %s\nImage = %s\n"), *Path, Name), Description));
		EXPECT_EQ(Registry.LoadAsset(Path), nullptr) << TCHAR_TO_UTF8(Name);
	}
}
