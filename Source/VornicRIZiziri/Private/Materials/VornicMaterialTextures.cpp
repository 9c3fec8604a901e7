// The texture slots of basic materials: listing them, describing them as texture references in the
// material's JSON form, and loading a reference back from the scene's textures or resource files.
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Engine/Texture.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/FileManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialParams.h"
#include "Materials/VornicMaterialUtils.h"
#include "Misc/Paths.h"
#include "Readers/VornicReaderPackage.h"
#include "System/VornicViewerGameState.h"

using namespace VornicMaterialParams;

DEFINE_LOG_CATEGORY_STATIC(LogVornicMaterialTextures, Log, All);

namespace
{
	const FString BumpPrefix(TEXT("Bump"));
	const FString NormalPrefix(TEXT("Normal"));

	FString Param(const FString& Prefix, const TCHAR* Suffix) { return Prefix + Suffix; }

	// The slot's own strength scalar, none for the other slots.
	const TCHAR* StrengthOf(const FString& Prefix)
	{
		return Prefix == BumpPrefix ? TEXT("BumpStrength") : Prefix == NormalPrefix ? TEXT("NormalStrength") : nullptr;
	}

	TSharedPtr<FJsonObject> UVObject(double U, double V)
	{
		TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
		Object->SetNumberField(TEXT("u"), U);
		Object->SetNumberField(TEXT("v"), V);
		return Object;
	}

	void ReadUV(const FJsonObject& Reference, const TCHAR* Key, double& U, double& V)
	{
		U = 0.0;
		V = 0.0;
		const TSharedPtr<FJsonObject>* Object = nullptr;
		if (Reference.TryGetObjectField(Key, Object) && Object && Object->IsValid())
		{
			(*Object)->TryGetNumberField(TEXT("u"), U);
			(*Object)->TryGetNumberField(TEXT("v"), V);
		}
	}

	bool IsUsable(const UTexture* Texture) { return IsValid(Texture); }

	// Puts the texture (when usable) and the reference's tiling into the slot.
	void ApplyReference(UVornicBasicMaterial* Material, const FJsonObject& Reference, const FString& Prefix, UTexture* Texture)
	{
		double ScaleU, ScaleV, OffsetU, OffsetV;
		ReadUV(Reference, TEXT("scale"), ScaleU, ScaleV);
		ReadUV(Reference, TEXT("offset"), OffsetU, OffsetV);
		if (IsUsable(Texture))
		{
			Material->SetTextureParameterValue(*Param(Prefix, TEXT("Texture")), Texture);
		}
		Material->SetScalarParameterValue(*Param(Prefix, TEXT("ScaleU")), float(ScaleU));
		Material->SetScalarParameterValue(*Param(Prefix, TEXT("ScaleV")), float(ScaleV));
		Material->SetScalarParameterValue(*Param(Prefix, TEXT("OffsetU")), float(OffsetU));
		Material->SetScalarParameterValue(*Param(Prefix, TEXT("OffsetV")), float(OffsetV));
	}

	bool IsImageExtension(const FString& Extension)
	{
		const FString Lower = Extension.ToLower();
		return Lower == TEXT("png") || Lower == TEXT("jpg") || Lower == TEXT("jpeg") || Lower == TEXT("bmp");
	}

	// The first existing file for the reference's name in the resource folder; empty when none.
	FString FindResourceImage(const FString& Folder, const FString& File)
	{
		IFileManager& Files = IFileManager::Get();
		FString Candidate;
		if (!FPaths::GetExtension(File).IsEmpty() && FVornicReaderPackageManager::ResolveInside(Folder, File, Candidate) && Files.FileExists(*Candidate))
		{
			return Candidate;
		}
		const FString Base = FPaths::GetBaseFilename(File);
		for (const TCHAR* Extension : {TEXT(".png"), TEXT(".jpg"), TEXT(".jpeg"), TEXT(".bmp")})
		{
			if (FVornicReaderPackageManager::ResolveInside(Folder, Base + Extension, Candidate) && Files.FileExists(*Candidate))
			{
				return Candidate;
			}
		}
		TArray<FString> Found;
		Files.FindFilesRecursive(Found, *Folder, *(Base + TEXT(".*")), true, false);
		for (const FString& Path : Found)
		{
			if (FPaths::GetBaseFilename(Path).Equals(Base, ESearchCase::IgnoreCase) && IsImageExtension(FPaths::GetExtension(Path)))
			{
				return Path;
			}
		}
		return FString();
	}
}

FString FVornicMaterialUtils::GetSceneResourceFolder()
{
	const FString Document = FVornicVRPackageManager::Get().MainDocumentPath;
	if (Document.IsEmpty())
	{
		return FString();
	}
	return FPaths::Combine(FPaths::GetPath(Document), FPaths::GetBaseFilename(Document));
}

const TArray<FString>& FVornicMaterialUtils::GetTextureSlotPrefixes()
{
	static const TArray<FString> Prefixes = {TEXT("Diffuse"), TEXT("Bump"), TEXT("Normal"), TEXT("Opacity"), TEXT("Roughness")};
	return Prefixes;
}

void FVornicMaterialUtils::ListMaterialTextures(const UVornicBasicMaterial* Material, TArray<FVornicMaterialTextureInfo>& Out)
{
	if (!IsValid(Material))
	{
		return;
	}
	for (const FString& Prefix : GetTextureSlotPrefixes())
	{
		const FName TextureName(*Param(Prefix, TEXT("Texture")));
		UTexture* Texture = Material->GetTextureOverride(TextureName);
		if (!Texture)
		{
			continue;
		}
		FVornicMaterialTextureInfo& Info = Out.AddDefaulted_GetRef();
		Info.Texture = Texture;
		Info.TextureParameter = TextureName;
		TArray<FString> Names = {Param(Prefix, TEXT("OffsetU")), Param(Prefix, TEXT("OffsetV")), Param(Prefix, TEXT("ScaleU")), Param(Prefix, TEXT("ScaleV"))};
		if (const TCHAR* Strength = StrengthOf(Prefix))
		{
			Names.Add(Strength);
		}
		for (const FString& Name : Names)
		{
			float Value = 0.0f;
			if (Material->GetScalarParameterValue(FMaterialParameterInfo(*Name), Value))
			{
				Info.ScalarParameters.Emplace(FName(*Name), Value);
			}
		}
	}
}

void FVornicMaterialUtils::GetMaterialTexture(const UVornicBasicMaterial* Material, const FString& Prefix, UTexture*& OutTexture, FVector2D& OutOffset, FVector2D& OutScale)
{
	if (!IsValid(Material))
	{
		return;
	}
	if (UTexture* Texture = Material->GetTextureOverride(*Param(Prefix, TEXT("Texture"))))
	{
		OutTexture = Texture;
	}
	OutOffset = FVector2D(ReadScalar(Material, *Param(Prefix, TEXT("OffsetU")), 0.0f), ReadScalar(Material, *Param(Prefix, TEXT("OffsetV")), 0.0f));
	OutScale = FVector2D(ReadScalar(Material, *Param(Prefix, TEXT("ScaleU")), 0.0f), ReadScalar(Material, *Param(Prefix, TEXT("ScaleV")), 0.0f));
}

TSharedPtr<FJsonObject> FVornicMaterialUtils::GetTextureParam(const FString& Prefix, const UVornicBasicMaterial* Material)
{
	if (!IsValid(Material))
	{
		return nullptr;
	}
	UTexture* Texture = nullptr;
	FVector2D Offset = FVector2D::ZeroVector;
	FVector2D Scale = FVector2D::ZeroVector;
	GetMaterialTexture(Material, Prefix, Texture, Offset, Scale);
	if (!IsValid(Texture) || Texture->GetName().Equals(TEXT("DefaultDiffuse"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	const UWorld* World = Material->GetWorld();
	const AVornicViewerGameState* State = World ? Cast<AVornicViewerGameState>(World->GetGameState()) : nullptr;
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	const FString FileName = Data ? Data->GetTextureFileName(Texture) : FString();
	if (FileName.IsEmpty())
	{
		return nullptr;
	}
	TSharedPtr<FJsonObject> Reference = MakeShared<FJsonObject>();
	Reference->SetStringField(TEXT("file"), FPaths::GetBaseFilename(FileName));
	Reference->SetObjectField(TEXT("scale"), UVObject(Scale.X, Scale.Y));
	Reference->SetObjectField(TEXT("offset"), UVObject(Offset.X, Offset.Y));
	return Reference;
}

void FVornicMaterialUtils::WriteTextures(const TSharedPtr<FJsonObject>& Json, const UVornicBasicMaterial* Material)
{
	if (!Json.IsValid())
	{
		return;
	}
	TSharedPtr<FJsonObject> Textures = MakeShared<FJsonObject>();
	auto Map = [&](const TCHAR* Key, const TCHAR* Prefix) {
		if (TSharedPtr<FJsonObject> Reference = GetTextureParam(Prefix, Material))
		{
			Textures->SetObjectField(Key, Reference);
		}
	};
	Map(TEXT("DiffuseMap"), TEXT("Diffuse"));
	Map(TEXT("BumpMap"), TEXT("Bump"));
	Textures->SetNumberField(TEXT("Bump"), ReadScalar(Material, TEXT("BumpStrength"), 0.0f));
	Map(TEXT("NormalMap"), TEXT("Normal"));
	Textures->SetNumberField(TEXT("NormalStrength"), ReadScalar(Material, TEXT("NormalStrength"), 0.0f));
	Map(TEXT("OpacityMap"), TEXT("Opacity"));
	Textures->SetNumberField(TEXT("HasAlphaChannel"), ReadScalar(Material, TEXT("HasAlphaChannel"), 0.0f));
	Json->SetObjectField(TEXT("Textures"), Textures);
}

bool FVornicMaterialUtils::ReadTextures(const TSharedPtr<FJsonObject>& Json, UVornicBasicMaterial* Material, UVornicData* Data)
{
	if (!Json.IsValid() || !IsValid(Material) || !IsValid(Data))
	{
		return false;
	}
	const TSharedPtr<FJsonObject>* Textures = nullptr;
	if (!Json->TryGetObjectField(TEXT("Textures"), Textures) || !Textures || !Textures->IsValid() || (*Textures)->Values.Num() == 0)
	{
		return true;
	}
	for (const FString& Prefix : GetTextureSlotPrefixes())
	{
		const TSharedPtr<FJsonObject>* Reference = nullptr;
		if ((*Textures)->TryGetObjectField(Prefix + TEXT("Map"), Reference) && Reference && Reference->IsValid())
		{
			LoadTextureIntoMaterial(Material, *Reference, Prefix, Data);
		}
	}
	double Number = 0.0;
	if ((*Textures)->TryGetNumberField(TEXT("Bump"), Number))
	{
		Material->SetScalarParameterValue(TEXT("BumpStrength"), float(Number));
	}
	if ((*Textures)->TryGetNumberField(TEXT("NormalStrength"), Number))
	{
		Material->SetScalarParameterValue(TEXT("NormalStrength"), float(Number));
	}
	if ((*Textures)->TryGetNumberField(TEXT("HasAlphaChannel"), Number))
	{
		Material->SetScalarParameterValue(TEXT("HasAlphaChannel"), float(Number));
	}
	return true;
}

void FVornicMaterialUtils::LoadTextureIntoMaterial(UVornicBasicMaterial* Material, const TSharedPtr<FJsonObject>& Reference, const FString& Prefix, UVornicData* Data)
{
	if (!Reference.IsValid() || !IsValid(Material))
	{
		return;
	}
	FString File;
	Reference->TryGetStringField(TEXT("file"), File);
	if (IsValid(Data))
	{
		if (UTexture2D* Registered = Cast<UTexture2D>(Data->GetTexture(File)); IsUsable(Registered))
		{
			ApplyReference(Material, *Reference, Prefix, Registered);
			return;
		}
	}
	if (File.IsEmpty())
	{
		return;
	}
	// The name comes from another peer: only a plain name inside the resource folder is looked for.
	FString Checked;
	if (!FVornicReaderPackageManager::ResolveInside(TEXT("/"), File, Checked) || File.Contains(TEXT("/")) || File.Contains(TEXT("\\")))
	{
		UE_LOG(LogVornicMaterialTextures, Warning, TEXT("Texture reference refused: %s is not a plain file name"), *File);
		return;
	}
	const FString Folder = GetSceneResourceFolder();
	if (Folder.IsEmpty())
	{
		return;
	}
	const FString Path = FindResourceImage(Folder, File);
	if (Path.IsEmpty())
	{
		return;
	}
	if (IsValid(Data))
	{
		const FExternalImagesData Known = Data->GetImage(Path);
		if (IsUsable(Known.Texture))
		{
			ApplyReference(Material, *Reference, Prefix, Known.Texture);
			return;
		}
	}
	if (!IsValid(Data))
	{
		return;
	}
	TWeakObjectPtr<UVornicBasicMaterial> WeakMaterial(Material);
	TWeakObjectPtr<UVornicData> WeakData(Data);
	const FName TextureName(*Param(Prefix, TEXT("Texture")));
	TMulticastDelegate<void(FExternalImagesData)> OnLoaded;
	OnLoaded.AddLambda([WeakMaterial, WeakData, TextureName, File](FExternalImagesData Image) {
		UVornicBasicMaterial* Target = WeakMaterial.Get();
		if (!Target || Target->GetTextureOverride(TextureName))
		{
			return;
		}
		UTexture* Texture = nullptr;
		if (UVornicData* Registry = WeakData.Get())
		{
			Texture = Registry->GetTexture(File);
		}
		if (!IsUsable(Texture))
		{
			Texture = Image.Texture;
		}
		if (!IsUsable(Texture))
		{
			return;
		}
		Target->SetTextureParameterValue(TextureName, Texture);
		UWorld* World = Target->GetWorld();
		for (TActorIterator<AVornicMaterial> It(World); World && It; ++It)
		{
			AVornicMaterial* Actor = *It;
			if (IsValid(Actor) && !Actor->IsActorBeingDestroyed() && Actor->BasicMaterial == Target)
			{
				Actor->UpdateAttachedMaterials(true);
				Actor->OnServerMaterialEdited.Broadcast();
				break;
			}
		}
	});
	Data->LoadImageFromFile(Path, MoveTemp(OnLoaded));
	ApplyReference(Material, *Reference, Prefix, nullptr);
}
