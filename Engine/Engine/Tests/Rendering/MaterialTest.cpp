// Materials as data: masters with parameter defaults, instances and their overrides, collections.

#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialParameterCollection.h"
#include "Engine/Texture2D.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	UMaterial* MakeMaster()
	{
		UMaterial* M = NewObject<UMaterial>(GetTransientPackage());
		M->SetScalarParameterDefault(FName(TEXT("Opacity")), 0.5f);
		M->SetVectorParameterDefault(FName(TEXT("BaseColor")), FLinearColor(1, 0, 0, 1));
		M->SetTextureParameterDefault(FName(TEXT("Albedo")), nullptr);
		M->BlendMode = BLEND_Translucent;
		M->TwoSided = true;
		return M;
	}
}

TEST(Materials, MasterReportsDefaultsAndNotFound)
{
	UMaterial* M = MakeMaster();
	float Scalar = -1.f;
	EXPECT_TRUE(M->GetScalarParameterValue(FName(TEXT("Opacity")), Scalar));
	EXPECT_EQ(Scalar, 0.5f);
	FLinearColor Color;
	EXPECT_TRUE(M->GetVectorParameterValue(FName(TEXT("BaseColor")), Color));
	EXPECT_EQ(Color, FLinearColor(1, 0, 0, 1));
	Scalar = -1.f;
	EXPECT_FALSE(M->GetScalarParameterValue(FName(TEXT("Missing")), Scalar));
	EXPECT_EQ(Scalar, -1.f);
	// A name of another type is not found either.
	EXPECT_FALSE(M->GetScalarParameterValue(FName(TEXT("BaseColor")), Scalar));
	EXPECT_EQ(M->GetMaterial(), M);
	EXPECT_TRUE(M->IsTwoSided());
	EXPECT_TRUE(M->IsTranslucent());
	EXPECT_EQ(UMaterial::GetDefaultMaterial(MD_Surface)->GetBlendMode(), BLEND_Opaque);
}

TEST(Materials, DynamicInstanceOverridesAndChains)
{
	UMaterial* M = MakeMaster();
	EXPECT_EQ(UMaterialInstanceDynamic::Create(nullptr, nullptr), nullptr);
	UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(M, nullptr);
	ASSERT_NE(MID, nullptr);
	EXPECT_EQ(MID->GetBaseMaterial(), M);
	EXPECT_EQ(MID->GetBlendMode(), BLEND_Translucent);
	EXPECT_EQ(MID->K2_GetScalarParameterValue(FName(TEXT("Opacity"))), 0.5f);
	MID->SetScalarParameterValue(FName(TEXT("Opacity")), 0.25f);
	MID->SetVectorParameterValue(FName(TEXT("BaseColor")), FLinearColor(0, 1, 0, 1));
	UTexture2D* Tex = UTexture2D::CreateTransient(4, 4);
	MID->SetTextureParameterValue(FName(TEXT("Albedo")), Tex);
	float Scalar = 0;
	EXPECT_TRUE(MID->GetScalarParameterValue(FName(TEXT("Opacity")), Scalar));
	EXPECT_EQ(Scalar, 0.25f);
	UTexture* Found = nullptr;
	EXPECT_TRUE(MID->GetTextureParameterValue(FName(TEXT("Albedo")), Found));
	EXPECT_EQ(Found, Tex);
	// The master is untouched.
	EXPECT_TRUE(M->GetScalarParameterValue(FName(TEXT("Opacity")), Scalar));
	EXPECT_EQ(Scalar, 0.5f);
	// Unknown names are stored but reported not found.
	MID->SetScalarParameterValue(FName(TEXT("Unknown")), 3.f);
	EXPECT_FALSE(MID->GetScalarParameterValue(FName(TEXT("Unknown")), Scalar));
	EXPECT_EQ(MID->K2_GetScalarParameterValue(FName(TEXT("Unknown"))), 0.f);

	// An instance of the instance sees the parent's overrides until it overrides itself.
	UMaterialInstanceDynamic* Child = UMaterialInstanceDynamic::Create(MID, nullptr);
	EXPECT_EQ(Child->K2_GetScalarParameterValue(FName(TEXT("Opacity"))), 0.25f);
	// Overrides only: the parent's override counts, the master's default does not.
	EXPECT_TRUE(Child->GetScalarParameterValue(FName(TEXT("Opacity")), Scalar, true));
	EXPECT_EQ(Scalar, 0.25f);
	FLinearColor Unset;
	EXPECT_FALSE(UMaterialInstanceDynamic::Create(M, nullptr)->GetVectorParameterValue(FName(TEXT("BaseColor")), Unset, true));
	Child->SetScalarParameterValue(FName(TEXT("Opacity")), 0.75f);
	EXPECT_EQ(Child->K2_GetScalarParameterValue(FName(TEXT("Opacity"))), 0.75f);
	Child->ClearParameterValues();
	EXPECT_EQ(Child->K2_GetScalarParameterValue(FName(TEXT("Opacity"))), 0.25f);
	Child->CopyParameterOverrides(MID);
	EXPECT_EQ(Child->K2_GetVectorParameterValue(FName(TEXT("BaseColor"))), FLinearColor(0, 1, 0, 1));
	UMaterialInstanceDynamic* Sibling = UMaterialInstanceDynamic::Create(M, nullptr);
	Sibling->CopyParameterOverrides(Child);
	EXPECT_EQ(Sibling->GetParent(), M) << "copying values leaves the parent";
	EXPECT_EQ(Sibling->K2_GetScalarParameterValue(FName(TEXT("Opacity"))), 0.25f);

	// A parent chain that loops is refused.
	UMaterialInstanceConstant* A = NewObject<UMaterialInstanceConstant>(GetTransientPackage());
	UMaterialInstanceConstant* B = NewObject<UMaterialInstanceConstant>(GetTransientPackage());
	EXPECT_TRUE(A->SetParentEditorOnly(M));
	EXPECT_TRUE(B->SetParentEditorOnly(A));
	EXPECT_FALSE(A->SetParentEditorOnly(B));
	EXPECT_EQ(B->GetMaterial(), M);
}

TEST(Materials, ParameterCollectionInstances)
{
	UMaterialParameterCollection* Collection = NewObject<UMaterialParameterCollection>(GetTransientPackage());
	FCollectionScalarParameter P;
	P.ParameterName = FName(TEXT("Fade"));
	P.DefaultValue = 0.2f;
	Collection->ScalarParameters.Add(P);
	EXPECT_EQ(Collection->GetInstance(nullptr), nullptr);
	bool bFound = false;
	EXPECT_EQ(Collection->GetScalarParameterDefaultValue(FName(TEXT("Fade")), bFound), 0.2f);
	EXPECT_TRUE(bFound);
	UMaterialParameterCollectionInstance* Instance = NewObject<UMaterialParameterCollectionInstance>(GetTransientPackage());
	Instance->SetCollection(Collection);
	float Value = 0;
	EXPECT_TRUE(Instance->GetScalarParameterValue(FName(TEXT("Fade")), Value));
	EXPECT_EQ(Value, 0.2f);
	EXPECT_TRUE(Instance->SetScalarParameterValue(FName(TEXT("Fade")), 0.9f));
	EXPECT_TRUE(Instance->GetScalarParameterValue(FName(TEXT("Fade")), Value));
	EXPECT_EQ(Value, 0.9f);
	EXPECT_FALSE(Instance->SetScalarParameterValue(FName(TEXT("Other")), 1.f));
	FLinearColor Color;
	EXPECT_FALSE(Instance->GetVectorParameterValue(FName(TEXT("Fade")), Color));
}
