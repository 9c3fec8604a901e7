// Content descriptions of materials, material instances, parameter collections and textures.
//
// Type = Material
//   BlendMode = Opaque | Masked | Translucent | Additive | Modulate | AlphaComposite | AlphaHoldout
//   ShadingModel = DefaultLit | Unlit | Subsurface | ClearCoat | ...   (MSM_ prefix optional)
//   Domain = Surface | DeferredDecal | LightFunction | Volume | PostProcess | UI
//   TwoSided = true | false
//   OpacityMaskClipValue = <number>
//   FaceCameraHalo = true | false  (each instance's XY plane faces the camera and shows a halo ring)
//   ClipPlanes = /Game/... (a MaterialParameterCollection whose planes cut the material away)
//   [Scalar]  Name = <name>, Default = <number>
//   [Vector]  Name = <name>, Default = (R=1,G=1,B=1,A=1) | 1, 1, 1, 1
//   [Texture] Name = <name>, Default = /Game/... (a Texture description; empty or unknown: none)
// Type = MaterialInstance
//   Parent = /Game/... (a Material or MaterialInstance description)
//   ClipPlanes = /Game/... (as for a Material)
//   [Scalar] / [Vector] / [Texture] with Name and Value: the overrides
// Type = MaterialParameterCollection
//   [Scalar] Name, Default    [Vector] Name, Default
// Type = Texture
//   Width, Height (1..16384), Format = PF_B8G8R8A8 | PF_R8G8B8A8 | PF_G8 | PF_FloatRGBA | ...,
//   SRGB = true | false, Color = (R=..,G=..,B=..,A=..) fill colour (linear)
//   Image = <name>.png: the picture (8-bit BGRA, its own size), a plain file name looked up among
//   the pictures the build renders beside the programs (Textures/) and then beside the description

#include "Engine/ContentRegistry.h"
#include "Engine/Texture2D.h"
#include "HAL/PlatformProcess.h"
#include "ImageUtils.h"
#include "Misc/Paths.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstance.h"
#include "Materials/MaterialParameterCollection.h"
#include "Templates/Casts.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <charconv>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogMaterialAssets, Log, All);

namespace
{
	// Numbers in the C locale, whatever the process locale.
	bool ParseNumber(const FString& Text, double& Out)
	{
		const std::string S(TCHAR_TO_UTF8(*Text.TrimStartAndEnd()));
		if (S.empty())
		{
			return false;
		}
		const char* Begin = S.c_str();
		const char* End = Begin + S.size();
		if (*Begin == '+')
		{
			++Begin;
		}
		const auto Result = std::from_chars(Begin, End, Out);
		return Result.ec == std::errc() && Result.ptr == End;
	}

	bool ParseBool(const FString& Text, bool Default)
	{
		const FString T = Text.TrimStartAndEnd();
		if (T.Equals(TEXT("true"), ESearchCase::IgnoreCase) || T == TEXT("1") || T.Equals(TEXT("yes"), ESearchCase::IgnoreCase))
		{
			return true;
		}
		if (T.Equals(TEXT("false"), ESearchCase::IgnoreCase) || T == TEXT("0") || T.Equals(TEXT("no"), ESearchCase::IgnoreCase))
		{
			return false;
		}
		return Default;
	}

	// "(R=1,G=0.5,B=0,A=1)" or "1, 0.5, 0, 1"; missing alpha is 1.
	bool ParseColor(const FString& Text, FLinearColor& Out)
	{
		FString T = Text.TrimStartAndEnd();
		if (T.StartsWith(TEXT("(")) && T.EndsWith(TEXT(")")))
		{
			T = T.Mid(1, T.Len() - 2);
		}
		TArray<FString> Parts;
		T.ParseIntoArray(Parts, TEXT(","), true);
		if (Parts.Num() < 3 || Parts.Num() > 4)
		{
			return false;
		}
		float Values[4] = {0, 0, 0, 1};
		const TCHAR* Keys[4] = {TEXT("R"), TEXT("G"), TEXT("B"), TEXT("A")};
		for (int32 i = 0; i < Parts.Num(); ++i)
		{
			FString P = Parts[i].TrimStartAndEnd();
			int32 Index = i;
			int32 Eq = INDEX_NONE;
			if (P.FindChar(TEXT('='), Eq))
			{
				const FString Key = P.Left(Eq).TrimStartAndEnd();
				Index = INDEX_NONE;
				for (int32 k = 0; k < 4; ++k)
				{
					if (Key.Equals(Keys[k], ESearchCase::IgnoreCase))
					{
						Index = k;
					}
				}
				P = P.Mid(Eq + 1);
			}
			double V = 0;
			if (Index == INDEX_NONE || !ParseNumber(P, V))
			{
				return false;
			}
			Values[Index] = float(V);
		}
		Out = FLinearColor(Values[0], Values[1], Values[2], Values[3]);
		return true;
	}

	template <typename EnumType>
	bool ParseEnumName(const FString& Text, const TCHAR* Prefix, const TCHAR* const* Names, int32 Count, EnumType& Out)
	{
		FString T = Text.TrimStartAndEnd();
		if (T.StartsWith(Prefix, ESearchCase::IgnoreCase))
		{
			T = T.Mid(FCString::Strlen(Prefix));
		}
		for (int32 i = 0; i < Count; ++i)
		{
			if (T.Equals(Names[i], ESearchCase::IgnoreCase))
			{
				Out = static_cast<EnumType>(i);
				return true;
			}
		}
		return false;
	}

	// The package an asset lives in, named after its path.
	UObject* AssetOuter(const FContentAssetDescription& Desc)
	{
		return CreatePackage(*Desc.Path);
	}

	FName AssetName(const FContentAssetDescription& Desc)
	{
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		return FName(*Desc.Path.Mid(Slash + 1));
	}

	UTexture* LoadTexture(const FString& Path)
	{
		if (Path.TrimStartAndEnd().IsEmpty())
		{
			return nullptr;
		}
		return Cast<UTexture>(FContentRegistry::Get().LoadAsset(Path));
	}

	UMaterialParameterCollection* LoadClipPlanes(const FContentAssetDescription& Desc)
	{
		const FString Path = Desc.Root.Get(TEXT("ClipPlanes")).TrimStartAndEnd();
		UMaterialParameterCollection* Collection = Path.IsEmpty() ? nullptr : Cast<UMaterialParameterCollection>(FContentRegistry::Get().LoadAsset(Path));
		if (!Path.IsEmpty() && Collection == nullptr)
		{
			UE_LOG(LogMaterialAssets, Warning, TEXT("%s: clipping collection %s not found"), *Desc.Path, *Path);
		}
		return Collection;
	}

	UObject* MakeMaterial(const FContentAssetDescription& Desc)
	{
		UMaterial* M = NewObject<UMaterial>(AssetOuter(Desc), UMaterial::StaticClass(), AssetName(Desc));
		static const TCHAR* BlendNames[] = {TEXT("Opaque"), TEXT("Masked"), TEXT("Translucent"), TEXT("Additive"), TEXT("Modulate"), TEXT("AlphaComposite"), TEXT("AlphaHoldout")};
		static const TCHAR* ShadingNames[] = {TEXT("Unlit"), TEXT("DefaultLit"), TEXT("Subsurface"), TEXT("PreintegratedSkin"), TEXT("ClearCoat"), TEXT("SubsurfaceProfile"),
			TEXT("TwoSidedFoliage"), TEXT("Hair"), TEXT("Cloth"), TEXT("Eye")};
		static const TCHAR* DomainNames[] = {TEXT("Surface"), TEXT("DeferredDecal"), TEXT("LightFunction"), TEXT("Volume"), TEXT("PostProcess"), TEXT("UI")};
		EBlendMode Blend = BLEND_Opaque;
		if (const FString* V = Desc.Root.Find(TEXT("BlendMode")))
		{
			if (!ParseEnumName(*V, TEXT("BLEND_"), BlendNames, 7, Blend))
			{
				UE_LOG(LogMaterialAssets, Warning, TEXT("%s: unknown blend mode %s"), *Desc.Path, **V);
			}
		}
		M->BlendMode = Blend;
		EMaterialShadingModel Shading = MSM_DefaultLit;
		if (const FString* V = Desc.Root.Find(TEXT("ShadingModel")))
		{
			ParseEnumName(*V, TEXT("MSM_"), ShadingNames, 10, Shading);
		}
		M->ShadingModel = Shading;
		EMaterialDomain Domain = MD_Surface;
		if (const FString* V = Desc.Root.Find(TEXT("Domain")))
		{
			ParseEnumName(*V, TEXT("MD_"), DomainNames, 6, Domain);
		}
		M->MaterialDomain = Domain;
		M->TwoSided = ParseBool(Desc.Root.Get(TEXT("TwoSided")), false);
		M->bFaceCameraHalo = ParseBool(Desc.Root.Get(TEXT("FaceCameraHalo")), false);
		M->ClipPlaneCollection = LoadClipPlanes(Desc);
		double Clip = 0;
		if (ParseNumber(Desc.Root.Get(TEXT("OpacityMaskClipValue")), Clip))
		{
			M->OpacityMaskClipValue = float(Clip);
		}
		for (const FContentSection* S : Desc.GetSections(TEXT("Scalar")))
		{
			double V = 0;
			ParseNumber(S->Get(TEXT("Default"), TEXT("0")), V);
			M->SetScalarParameterDefault(FName(*S->Get(TEXT("Name"))), float(V));
		}
		for (const FContentSection* S : Desc.GetSections(TEXT("Vector")))
		{
			FLinearColor C = FLinearColor::Black;
			ParseColor(S->Get(TEXT("Default"), TEXT("0,0,0,1")), C);
			M->SetVectorParameterDefault(FName(*S->Get(TEXT("Name"))), C);
		}
		for (const FContentSection* S : Desc.GetSections(TEXT("Texture")))
		{
			M->SetTextureParameterDefault(FName(*S->Get(TEXT("Name"))), LoadTexture(S->Get(TEXT("Default"))));
		}
		return M;
	}

	UObject* MakeMaterialInstance(const FContentAssetDescription& Desc)
	{
		UMaterialInterface* Parent = Cast<UMaterialInterface>(FContentRegistry::Get().LoadAsset(Desc.Root.Get(TEXT("Parent"))));
		if (Parent == nullptr)
		{
			UE_LOG(LogMaterialAssets, Warning, TEXT("%s: parent %s not found"), *Desc.Path, *Desc.Root.Get(TEXT("Parent")));
			return nullptr;
		}
		UMaterialInstanceConstant* MI = NewObject<UMaterialInstanceConstant>(AssetOuter(Desc), UMaterialInstanceConstant::StaticClass(), AssetName(Desc));
		if (!MI->SetParentEditorOnly(Parent))
		{
			return nullptr;
		}
		MI->ClipPlaneCollection = LoadClipPlanes(Desc);
		for (const FContentSection* S : Desc.GetSections(TEXT("Scalar")))
		{
			double V = 0;
			if (ParseNumber(S->Get(TEXT("Value")), V))
			{
				MI->SetScalarParameterValueEditorOnly(FName(*S->Get(TEXT("Name"))), float(V));
			}
		}
		for (const FContentSection* S : Desc.GetSections(TEXT("Vector")))
		{
			FLinearColor C;
			if (ParseColor(S->Get(TEXT("Value")), C))
			{
				MI->SetVectorParameterValueEditorOnly(FName(*S->Get(TEXT("Name"))), C);
			}
		}
		for (const FContentSection* S : Desc.GetSections(TEXT("Texture")))
		{
			MI->SetTextureParameterValueEditorOnly(FName(*S->Get(TEXT("Name"))), LoadTexture(S->Get(TEXT("Value"))));
		}
		return MI;
	}

	UObject* MakeCollection(const FContentAssetDescription& Desc)
	{
		UMaterialParameterCollection* C = NewObject<UMaterialParameterCollection>(AssetOuter(Desc), UMaterialParameterCollection::StaticClass(), AssetName(Desc));
		for (const FContentSection* S : Desc.GetSections(TEXT("Scalar")))
		{
			FCollectionScalarParameter P;
			P.ParameterName = FName(*S->Get(TEXT("Name")));
			double V = 0;
			ParseNumber(S->Get(TEXT("Default"), TEXT("0")), V);
			P.DefaultValue = float(V);
			C->ScalarParameters.Add(P);
		}
		for (const FContentSection* S : Desc.GetSections(TEXT("Vector")))
		{
			FCollectionVectorParameter P;
			P.ParameterName = FName(*S->Get(TEXT("Name")));
			ParseColor(S->Get(TEXT("Default"), TEXT("0,0,0,1")), P.DefaultValue);
			C->VectorParameters.Add(P);
		}
		return C;
	}

	// A texture of a description's "Image": the PNG decoded at its own size; null (one log line) when
	// the name is not plain, the file is in neither place or it does not decode.
	UObject* MakeImageTexture(const FContentAssetDescription& Desc, const FString& Name)
	{
		if (Name.Contains(TEXT("/")) || Name.Contains(TEXT("\\")) || Name.Contains(TEXT("..")) || !Name.EndsWith(TEXT(".png"), ESearchCase::IgnoreCase))
		{
			UE_LOG(LogMaterialAssets, Warning, TEXT("%s: \"%s\" is not the name of a PNG picture"), *Desc.Path, *Name);
			return nullptr;
		}
		FString File = FString(FPlatformProcess::BaseDir()) / TEXT("Textures") / Name;
		if (!FPaths::FileExists(File) && !Desc.SourceFile.IsEmpty())
		{
			File = FPaths::GetPath(Desc.SourceFile) / Name;
		}
		if (!FPaths::FileExists(File))
		{
			UE_LOG(LogMaterialAssets, Warning, TEXT("%s: the picture %s was not found (the build renders it)"), *Desc.Path, *Name);
			return nullptr;
		}
		UTexture2D* T = FImageUtils::ImportFileAsTexture2D(File);
		if (T != nullptr)
		{
			T->SRGB = ParseBool(Desc.Root.Get(TEXT("SRGB")), true) ? 1 : 0;
		}
		return T;
	}

	UObject* MakeTexture(const FContentAssetDescription& Desc)
	{
		const FString Image = Desc.Root.Get(TEXT("Image"));
		if (!Image.IsEmpty())
		{
			return MakeImageTexture(Desc, Image);
		}
		double W = 1, H = 1;
		ParseNumber(Desc.Root.Get(TEXT("Width"), TEXT("1")), W);
		ParseNumber(Desc.Root.Get(TEXT("Height"), TEXT("1")), H);
		static const TCHAR* Formats[] = {TEXT("PF_B8G8R8A8"), TEXT("PF_R8G8B8A8"), TEXT("PF_G8"), TEXT("PF_FloatRGBA"), TEXT("PF_A32B32G32R32F")};
		static const EPixelFormat FormatValues[] = {PF_B8G8R8A8, PF_R8G8B8A8, PF_G8, PF_FloatRGBA, PF_A32B32G32R32F};
		EPixelFormat Format = PF_B8G8R8A8;
		const FString FormatText = Desc.Root.Get(TEXT("Format"), TEXT("PF_B8G8R8A8"));
		for (int32 i = 0; i < 5; ++i)
		{
			if (FormatText.Equals(Formats[i], ESearchCase::IgnoreCase))
			{
				Format = FormatValues[i];
			}
		}
		if (!(W >= 1 && W <= UTexture2D::MaxTextureSize && H >= 1 && H <= UTexture2D::MaxTextureSize))
		{
			UE_LOG(LogMaterialAssets, Warning, TEXT("%s: texture size out of range"), *Desc.Path);
			return nullptr;
		}
		UTexture2D* T = UTexture2D::CreateTransient(int32(W), int32(H), Format, AssetName(Desc));
		if (T == nullptr)
		{
			return nullptr;
		}
		T->SRGB = ParseBool(Desc.Root.Get(TEXT("SRGB")), true) ? 1 : 0;
		FLinearColor Fill;
		if (ParseColor(Desc.Root.Get(TEXT("Color")), Fill) && (Format == PF_B8G8R8A8 || Format == PF_R8G8B8A8))
		{
			const FColor C = Fill.ToFColor(bool(T->SRGB));
			TArray<uint8>& Bytes = T->GetPlatformData()->Mips[0].BulkData.GetMutableData();
			for (int32 i = 0; i + 3 < Bytes.Num(); i += 4)
			{
				const bool bBGRA = Format == PF_B8G8R8A8;
				Bytes[i] = bBGRA ? C.B : C.R;
				Bytes[i + 1] = C.G;
				Bytes[i + 2] = bBGRA ? C.R : C.B;
				Bytes[i + 3] = C.A;
			}
		}
		return T;
	}

	struct FRegisterMaterialFactories
	{
		FRegisterMaterialFactories()
		{
			FContentRegistry& Registry = FContentRegistry::Get();
			Registry.RegisterAssetFactory(TEXT("Material"), &MakeMaterial);
			Registry.RegisterAssetFactory(TEXT("MaterialInstance"), &MakeMaterialInstance);
			Registry.RegisterAssetFactory(TEXT("MaterialInstanceConstant"), &MakeMaterialInstance);
			Registry.RegisterAssetFactory(TEXT("MaterialParameterCollection"), &MakeCollection);
			Registry.RegisterAssetFactory(TEXT("Texture"), &MakeTexture);
			Registry.RegisterAssetFactory(TEXT("Texture2D"), &MakeTexture);
		}
	};
	const FRegisterMaterialFactories GRegisterMaterialFactories;
}
