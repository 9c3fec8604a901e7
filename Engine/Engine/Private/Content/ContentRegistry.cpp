// Content descriptions under Content/: a small line-based text format (see Content/README.md).
#include "Engine/ContentRegistry.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/CappedFile.h"
#include "Misc/Paths.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Limits for description files: they are small hand-written texts.
	constexpr int64 MaxDescriptionBytes = 1024 * 1024;
	constexpr int32 MaxSections = 4096;
	constexpr int32 MaxEntriesPerSection = 4096;
	constexpr int32 MaxClassDepth = 16;
	const TCHAR* const DescriptionExtension = TEXT(".asset");

	bool IsSafeAssetPath(const FString& Path)
	{
		if (!Path.StartsWith(TEXT("/"), ESearchCase::CaseSensitive) || Path.Contains(TEXT("..")) || Path.Contains(TEXT("//")) || Path.Len() > 512)
		{
			return false;
		}
		for (int32 I = 0; I < Path.Len(); ++I)
		{
			const TCHAR C = Path[I];
			const bool bOk = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C == '/' || C == '-' || C == '.' || C == ' ';
			if (!bOk)
			{
				return false;
			}
		}
		return true;
	}

	// "(X=1,Y=2,Z=3)" or "1, 2, 3".
	bool ParseVector(const FString& Text, FVector& Out)
	{
		FString Clean = Text.TrimStartAndEnd();
		if (Clean.StartsWith(TEXT("(")) && Clean.EndsWith(TEXT(")")))
		{
			Clean = Clean.Mid(1, Clean.Len() - 2);
		}
		TArray<FString> Parts;
		Clean.ParseIntoArray(Parts, TEXT(","), true);
		if (Parts.Num() != 3)
		{
			return false;
		}
		double Values[3] = {0, 0, 0};
		for (int32 I = 0; I < 3; ++I)
		{
			FString Part = Parts[I].TrimStartAndEnd();
			int32 Eq = INDEX_NONE;
			if (Part.FindChar(TEXT('='), Eq))
			{
				Part = Part.Mid(Eq + 1).TrimStartAndEnd();
			}
			if (!Part.IsNumeric())
			{
				return false;
			}
			Values[I] = FCString::Atod(*Part);
		}
		Out = FVector(Values[0], Values[1], Values[2]);
		return true;
	}
}

const FString* FContentSection::Find(const TCHAR* Key) const
{
	for (const TPair<FString, FString>& Entry : Entries)
	{
		if (Entry.Key.Equals(Key, ESearchCase::IgnoreCase))
		{
			return &Entry.Value;
		}
	}
	return nullptr;
}

bool FContentSection::GetNumber(const TCHAR* Key, double& Out) const
{
	const FString* Found = Find(Key);
	if (Found == nullptr)
	{
		return false;
	}
	const FString Text = Found->TrimStartAndEnd();
	if (!Text.IsNumeric())
	{
		return false;
	}
	Out = FCString::Atod(*Text);
	return true;
}

bool FContentSection::GetVector(const TCHAR* Key, FVector& Out) const
{
	const FString* Found = Find(Key);
	return Found != nullptr && ParseVector(*Found, Out);
}

FString FContentSection::Get(const TCHAR* Key, const FString& Default) const
{
	const FString* Found = Find(Key);
	return Found ? *Found : Default;
}

TArray<FString> FContentSection::FindAll(const TCHAR* Key) const
{
	TArray<FString> Result;
	for (const TPair<FString, FString>& Entry : Entries)
	{
		if (Entry.Key.Equals(Key, ESearchCase::IgnoreCase))
		{
			Result.Add(Entry.Value);
		}
	}
	return Result;
}

TArray<const FContentSection*> FContentAssetDescription::GetSections(const TCHAR* Name) const
{
	TArray<const FContentSection*> Result;
	for (const FContentSection& Section : Sections)
	{
		if (Section.Name.Equals(Name, ESearchCase::IgnoreCase))
		{
			Result.Add(&Section);
		}
	}
	return Result;
}

FContentRegistry& FContentRegistry::Get()
{
	static FContentRegistry Registry;
	return Registry;
}

void FContentRegistry::Reset()
{
	Maps.Empty();
	Assets.Empty();
	BlueprintClasses.Empty();
	Loaded.Empty();
	bScanned = false;
}

FString FContentRegistry::NormalizePath(const FString& Path)
{
	FString Result = Path.TrimStartAndEnd();
	// "Class'/Game/X.X'" -> "/Game/X.X"
	const int32 Quote = Result.Find(TEXT("'"), ESearchCase::CaseSensitive);
	if (Quote != INDEX_NONE && Result.EndsWith(TEXT("'")) && Result.Len() > Quote + 2)
	{
		Result = Result.Mid(Quote + 1, Result.Len() - Quote - 2);
	}
	int32 Dot = INDEX_NONE;
	if (Result.FindChar(TEXT('.'), Dot))
	{
		Result = Result.Left(Dot);
	}
	return Result;
}

int32 FContentRegistry::Scan(const FString& ContentDir)
{
	const FString Dir = ContentDir.IsEmpty() ? FPaths::ProjectContentDir() : ContentDir;
	bScanned = true;
	TArray<FString> Files;
	IFileManager::Get().FindFilesRecursive(Files, *Dir, *(FString(TEXT("*")) + DescriptionExtension), true, false);
	Files.Sort();
	int32 Count = 0;
	for (const FString& File : Files)
	{
		FString Text;
		const ECappedFileRead Read = FCappedFile::LoadText(File, MaxDescriptionBytes, Text);
		if (Read == ECappedFileRead::Missing || Read == ECappedFileRead::TooLarge)
		{
			UE_LOG(LogContentRegistry, Warning, TEXT("Skipping %s: not readable or larger than %lld bytes"), *File, static_cast<long long>(MaxDescriptionBytes));
			continue;
		}
		if (Read != ECappedFileRead::Read)
		{
			UE_LOG(LogContentRegistry, Warning, TEXT("Could not read %s"), *File);
			continue;
		}
		if (ParseDescription(Text, File))
		{
			++Count;
		}
	}
	UE_LOG(LogContentRegistry, Log, TEXT("Content registry: %d descriptions from %s"), Count, *Dir);
	return Count;
}

bool FContentRegistry::AddDescriptionFromText(const FString& Text, const FString& SourceName)
{
	return ParseDescription(Text, SourceName);
}

bool FContentRegistry::ParseDescription(const FString& Text, const FString& SourceName)
{
	if (Text.Len() > MaxDescriptionBytes)
	{
		UE_LOG(LogContentRegistry, Warning, TEXT("%s: the description is too large"), *SourceName);
		return false;
	}
	FContentAssetDescription Asset;
	Asset.SourceFile = SourceName;
	FContentSection* Current = &Asset.Root;
	TArray<FString> Lines;
	Text.ParseIntoArrayLines(Lines, false);
	for (int32 LineIndex = 0; LineIndex < Lines.Num(); ++LineIndex)
	{
		const FString Line = Lines[LineIndex].TrimStartAndEnd();
		if (Line.IsEmpty() || Line.StartsWith(TEXT("#")) || Line.StartsWith(TEXT(";")))
		{
			continue;
		}
		if (Line.StartsWith(TEXT("[")))
		{
			if (!Line.EndsWith(TEXT("]")) || Line.Len() < 3)
			{
				UE_LOG(LogContentRegistry, Warning, TEXT("%s:%d: malformed section header"), *SourceName, LineIndex + 1);
				return false;
			}
			if (Asset.Sections.Num() >= MaxSections)
			{
				UE_LOG(LogContentRegistry, Warning, TEXT("%s: too many sections"), *SourceName);
				return false;
			}
			FContentSection& Section = Asset.Sections.AddDefaulted_GetRef();
			Section.Name = Line.Mid(1, Line.Len() - 2).TrimStartAndEnd();
			Current = &Section;
			continue;
		}
		int32 Eq = INDEX_NONE;
		if (!Line.FindChar(TEXT('='), Eq) || Eq == 0)
		{
			UE_LOG(LogContentRegistry, Warning, TEXT("%s:%d: expected \"Key = Value\""), *SourceName, LineIndex + 1);
			return false;
		}
		if (Current->Entries.Num() >= MaxEntriesPerSection)
		{
			UE_LOG(LogContentRegistry, Warning, TEXT("%s: too many entries in one section"), *SourceName);
			return false;
		}
		FString Value = Line.Mid(Eq + 1).TrimStartAndEnd();
		if (Value.Len() >= 2 && Value.StartsWith(TEXT("\"")) && Value.EndsWith(TEXT("\"")))
		{
			Value = Value.Mid(1, Value.Len() - 2);
		}
		Current->Entries.Add(TPair<FString, FString>(Line.Left(Eq).TrimStartAndEnd(), Value));
	}

	Asset.Type = Asset.Root.Get(TEXT("Type"));
	const FString RawPath = Asset.Root.Get(TEXT("Path"));
	Asset.Path = NormalizePath(RawPath);
	bool bMounted = Asset.Path.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive) || Asset.Path.StartsWith(TEXT("/Engine/"), ESearchCase::CaseSensitive);
	for (const FString& Root : MountPoints)
	{
		bMounted |= Asset.Path.StartsWith(Root, ESearchCase::CaseSensitive);
	}
	if (Asset.Type.IsEmpty() || !IsSafeAssetPath(RawPath) || !IsSafeAssetPath(Asset.Path) || !bMounted)
	{
		UE_LOG(LogContentRegistry, Warning, TEXT("%s: a description needs a Type and a Path under /Game, /Engine or a mount point"), *SourceName);
		return false;
	}

	if (Asset.Type.Equals(TEXT("Map"), ESearchCase::IgnoreCase))
	{
		FContentMapDescription Map;
		Map.Path = Asset.Path;
		Map.GameModeClassPath = Asset.Root.Get(TEXT("GameMode"));
		for (const FContentSection* Section : Asset.GetSections(TEXT("Actor")))
		{
			FContentPlacedActor Placed;
			Placed.Name = Section->Get(TEXT("Name"));
			Placed.ClassPath = Section->Get(TEXT("Class"));
			if (Placed.ClassPath.IsEmpty())
			{
				UE_LOG(LogContentRegistry, Warning, TEXT("%s: an actor without a Class"), *SourceName);
				return false;
			}
			if (const FString* Location = Section->Find(TEXT("Location")))
			{
				if (!ParseVector(*Location, Placed.Location))
				{
					UE_LOG(LogContentRegistry, Warning, TEXT("%s: bad Location \"%s\""), *SourceName, **Location);
					return false;
				}
			}
			if (const FString* Rotation = Section->Find(TEXT("Rotation")))
			{
				FVector PYR;
				if (!ParseVector(*Rotation, PYR))
				{
					UE_LOG(LogContentRegistry, Warning, TEXT("%s: bad Rotation \"%s\""), *SourceName, **Rotation);
					return false;
				}
				Placed.Rotation = FRotator(PYR.X, PYR.Y, PYR.Z);
			}
			if (const FString* Scale = Section->Find(TEXT("Scale")))
			{
				if (!ParseVector(*Scale, Placed.Scale))
				{
					UE_LOG(LogContentRegistry, Warning, TEXT("%s: bad Scale \"%s\""), *SourceName, **Scale);
					return false;
				}
			}
			TArray<FString> TagTexts;
			Section->Get(TEXT("Tags")).ParseIntoArray(TagTexts, TEXT(","), true);
			for (const FString& Tag : TagTexts)
			{
				Placed.Tags.Add(FName(*Tag.TrimStartAndEnd()));
			}
			for (const TPair<FString, FString>& Entry : Section->Entries)
			{
				if (Entry.Key.StartsWith(TEXT("Property."), ESearchCase::CaseSensitive))
				{
					Placed.Properties.Add(Entry.Key.Mid(9), Entry.Value);
				}
			}
			Map.Actors.Add(MoveTemp(Placed));
		}
		Maps.Add(Map.Path, MoveTemp(Map));
	}
	else if (Asset.Type.Equals(TEXT("Blueprint"), ESearchCase::IgnoreCase))
	{
		const FString Parent = Asset.Root.Get(TEXT("ParentClass"));
		if (Parent.IsEmpty())
		{
			UE_LOG(LogContentRegistry, Warning, TEXT("%s: a Blueprint needs a ParentClass"), *SourceName);
			return false;
		}
		BlueprintClasses.Add(Asset.Path, Parent);
	}
	Loaded.Remove(Asset.Path);
	Assets.Add(Asset.Path, MoveTemp(Asset));
	return true;
}

bool FContentRegistry::HasMap(const FString& MapPath) const
{
	return Maps.Contains(NormalizePath(MapPath));
}

const FContentMapDescription* FContentRegistry::FindMap(const FString& MapPath) const
{
	return Maps.Find(NormalizePath(MapPath));
}

const FContentAssetDescription* FContentRegistry::FindAsset(const FString& AssetPath) const
{
	return Assets.Find(NormalizePath(AssetPath));
}

TArray<const FContentAssetDescription*> FContentRegistry::GetAssetsOfType(const FString& Type) const
{
	TArray<const FContentAssetDescription*> Result;
	for (const auto& Pair : Assets)
	{
		if (Pair.Value.Type.Equals(Type, ESearchCase::IgnoreCase))
		{
			Result.Add(&Pair.Value);
		}
	}
	return Result;
}

UClass* FContentRegistry::ResolveClass(const FString& ClassPath) const
{
	return ResolveClassInternal(ClassPath, 0);
}

UClass* FContentRegistry::ResolveClassInternal(const FString& InClassPath, int32 Depth) const
{
	if (Depth > MaxClassDepth)
	{
		UE_LOG(LogContentRegistry, Warning, TEXT("Class path %s: the Blueprint parents form a loop"), *InClassPath);
		return nullptr;
	}
	if (Depth == 0)
	{
		ProcessNewlyLoadedUObjects();
	}
	FString ClassPath = InClassPath.TrimStartAndEnd();
	const int32 Quote = ClassPath.Find(TEXT("'"), ESearchCase::CaseSensitive);
	if (Quote != INDEX_NONE && ClassPath.EndsWith(TEXT("'")) && ClassPath.Len() > Quote + 2)
	{
		ClassPath = ClassPath.Mid(Quote + 1, ClassPath.Len() - Quote - 2);
	}
	if (ClassPath.IsEmpty() || ClassPath.Equals(TEXT("None")))
	{
		return nullptr;
	}
	if (ClassPath.StartsWith(TEXT("/Script/"), ESearchCase::CaseSensitive))
	{
		return FindObject<UClass>(nullptr, *ClassPath);
	}
	if (ClassPath.StartsWith(TEXT("/"), ESearchCase::CaseSensitive))
	{
		if (const FString* Parent = BlueprintClasses.Find(NormalizePath(ClassPath)))
		{
			return ResolveClassInternal(*Parent, Depth + 1);
		}
		// A description whose factory makes a class of its own (a widget's designer layout).
		return Cast<UClass>(const_cast<FContentRegistry*>(this)->LoadAsset(ClassPath));
	}
	// A bare class name, with or without its prefix letter.
	if (UClass* Found = FindFirstObject<UClass>(*ClassPath))
	{
		return Found;
	}
	if (ClassPath.Len() > 1 && (ClassPath[0] == 'A' || ClassPath[0] == 'U'))
	{
		return FindFirstObject<UClass>(*ClassPath.Mid(1));
	}
	return nullptr;
}

bool FContentRegistry::PopulateWorld(UWorld* World, const FString& MapPath, FString& OutError) const
{
	const FContentMapDescription* Map = FindMap(MapPath);
	if (World == nullptr || Map == nullptr)
	{
		OutError = FString::Printf(TEXT("Map %s is not described in the content folder"), *MapPath);
		return false;
	}
	if (!Map->GameModeClassPath.IsEmpty())
	{
		if (AWorldSettings* Settings = World->GetWorldSettings(false, false))
		{
			Settings->DefaultGameMode = ResolveClass(Map->GameModeClassPath);
			if (Settings->DefaultGameMode == nullptr)
			{
				UE_LOG(LogContentRegistry, Warning, TEXT("Map %s: game mode class %s not found"), *Map->Path, *Map->GameModeClassPath);
			}
		}
	}
	bool bAllPlaced = true;
	for (const FContentPlacedActor& Placed : Map->Actors)
	{
		UClass* Class = ResolveClass(Placed.ClassPath);
		if (Class == nullptr || !Class->IsChildOf(AActor::StaticClass()))
		{
			UE_LOG(LogContentRegistry, Warning, TEXT("Map %s: actor class %s not found"), *Map->Path, *Placed.ClassPath);
			bAllPlaced = false;
			continue;
		}
		FActorSpawnParameters Params;
		if (!Placed.Name.IsEmpty())
		{
			Params.Name = FName(*Placed.Name);
			Params.NameMode = ESpawnActorNameMode::Requested;
		}
		// Placed actors get their property values before their components register.
		const TMap<FString, FString>* Properties = &Placed.Properties;
		const FString MapName = Map->Path;
		Params.CustomPreSpawnInitalization = [Properties, MapName](AActor* Actor)
		{
			for (const auto& Pair : *Properties)
			{
				FProperty* Property = Actor->GetClass()->FindPropertyByName(FName(*Pair.Key));
				if (Property == nullptr || Property->ImportText_InContainer(*Pair.Value, Actor, Actor, 0) == nullptr)
				{
					UE_LOG(LogContentRegistry, Warning, TEXT("Map %s: cannot set %s=%s on %s"), *MapName, *Pair.Key, *Pair.Value, *Actor->GetName());
				}
			}
		};
		const FTransform Transform(Placed.Rotation, Placed.Location, Placed.Scale);
		AActor* Actor = World->SpawnActor(Class, &Transform, Params);
		if (Actor == nullptr)
		{
			bAllPlaced = false;
			continue;
		}
		Actor->Tags.Append(Placed.Tags);
		Actor->SetNetStartup(true);
	}
	if (!bAllPlaced)
	{
		OutError = FString::Printf(TEXT("Map %s: some actors could not be placed"), *Map->Path);
	}
	return bAllPlaced;
}

void FContentRegistry::AddMountPoint(const FString& Root)
{
	// Only a plain first-level folder: "/Name/".
	if (Root.Len() > 2 && Root.StartsWith(TEXT("/")) && Root.EndsWith(TEXT("/")) && !Root.Mid(1, Root.Len() - 2).Contains(TEXT("/")) &&
		!Root.Contains(TEXT("..")))
	{
		MountPoints.AddUnique(Root);
	}
}

void FContentRegistry::RegisterAssetFactory(const FString& Type, FAssetFactory Factory)
{
	Factories.Add(Type, MoveTemp(Factory));
}

UObject* FContentRegistry::LoadAsset(const FString& AssetPath)
{
	const FString Path = NormalizePath(AssetPath);
	if (UObject** Existing = Loaded.Find(Path))
	{
		if (IsValid(*Existing))
		{
			return *Existing;
		}
		Loaded.Remove(Path);
	}
	const FContentAssetDescription* Asset = Assets.Find(Path);
	if (Asset == nullptr)
	{
		return nullptr;
	}
	for (const auto& Pair : Factories)
	{
		if (Pair.Key.Equals(Asset->Type, ESearchCase::IgnoreCase) && Pair.Value)
		{
			UObject* Object = Pair.Value(*Asset);
			if (Object != nullptr)
			{
				// Loaded assets live for the rest of the process, as loaded packages do.
				Object->AddToRoot();
				Loaded.Add(Path, Object);
			}
			return Object;
		}
	}
	return nullptr;
}

void FContentRegistry::InstallAssetLoader()
{
	FSoftObjectPath::SetAssetLoader([](const FSoftObjectPath& Path, UClass* ExpectedClass) -> UObject*
	{
		FContentRegistry& Registry = FContentRegistry::Get();
		const FString Text = Path.ToString();
		if (ExpectedClass != nullptr && ExpectedClass->IsChildOf(UClass::StaticClass()))
		{
			return Registry.ResolveClass(Text);
		}
		// "/Game/Blueprint/BP_X.BP_X_C" names a class even when asked for an object.
		if (Text.EndsWith(TEXT("_C")))
		{
			if (UClass* Class = Registry.ResolveClass(Text))
			{
				return Class;
			}
		}
		UObject* Object = Registry.LoadAsset(Text);
		if (Object != nullptr && ExpectedClass != nullptr && !Object->IsA(ExpectedClass))
		{
			return nullptr;
		}
		return Object;
	});
}

namespace
{
	// A plain relative path: no root, no parent steps, no backslashes.
	bool IsPlainRelativeContentPath(const FString& File)
	{
		if (File.IsEmpty() || File.StartsWith(TEXT("/")) || File.Contains(TEXT("\\")) || File.Contains(TEXT(":")))
		{
			return false;
		}
		TArray<FString> Parts;
		File.ParseIntoArray(Parts, TEXT("/"), true);
		for (const FString& Part : Parts)
		{
			if (Part == TEXT("..") || Part == TEXT("."))
			{
				return false;
			}
		}
		return Parts.Num() > 0;
	}
}

FString FContentRegistry::FindDescribedFile(const FContentAssetDescription& Description, const FString& File)
{
	if (!IsPlainRelativeContentPath(File))
	{
		UE_LOG(LogEngine, Warning, TEXT("%s: the file must be a relative path inside a content folder"), *Description.Path);
		return FString();
	}
	TArray<FString> Candidates;
	if (!Description.SourceFile.IsEmpty())
	{
		Candidates.Add(FPaths::Combine(FPaths::GetPath(Description.SourceFile), File));
	}
	// "/Game/SoundFiles/X" -> "SoundFiles"
	TArray<FString> PathParts;
	Description.Path.ParseIntoArray(PathParts, TEXT("/"), true);
	FString Generated = FPaths::Combine(FString(FPlatformProcess::BaseDir()), TEXT("../Content"));
	for (int32 i = 1; i + 1 < PathParts.Num(); ++i)
	{
		Generated = FPaths::Combine(Generated, PathParts[i]);
	}
	Candidates.Add(FPaths::Combine(Generated, File));
	for (const FString& Candidate : Candidates)
	{
		if (FPaths::FileExists(Candidate))
		{
			return Candidate;
		}
	}
	UE_LOG(LogEngine, Warning, TEXT("%s: file %s not found"), *Description.Path, *File);
	return FString();
}
