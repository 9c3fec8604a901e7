// The scene data's look-ups over the packages and its scene-wide contents: notes, writers, viewer
// start nodes, written languages, document flags, dashboard settings and master materials.
#include "Data/VornicData.h"
#include "Tools/VornicNote.h"
#include "Engine/World.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicMaterialUtils.h"
#include "UObject/UObjectGlobals.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

UVornicPackage* UVornicData::CreateNewPackage(int32 PackageID)
{
	if (UVornicPackage* Existing = GetPackage(PackageID))
	{
		return Existing;
	}
	return AddPackage(PackageID);
}

FVornicEntityRef* UVornicData::GetEntityRef(const FVornicGUID& Key) const
{
	if (!Key.IsValid())
	{
		return nullptr;
	}
	UVornicPackage* Package = GetPackage(Key.PackageID);
	return Package ? Package->GetEntityRef(Key) : nullptr;
}

TArray<AVornicTransformNode*> UVornicData::GetUObjectEntitiesByName(const FString& Name) const
{
	TArray<AVornicTransformNode*> All;
	if (Name.IsEmpty())
	{
		return All;
	}
	TArray<UVornicPackage*> Valid;
	ListValidPackages(Valid);
	for (const UVornicPackage* Package : Valid)
	{
		All.Append(Package->GetNodesByName(Name));
	}
	TArray<AVornicTransformNode*> Exact;
	for (AVornicTransformNode* Node : All)
	{
		if (Node->GetNodeName().Equals(Name, ESearchCase::CaseSensitive))
		{
			Exact.Add(Node);
		}
	}
	return Exact.Num() > 0 ? Exact : All;
}

void UVornicData::StaticAddNetEntity(UWorld* World, IVornicEntity* Entity)
{
	if (!World || !Entity)
	{
		return;
	}
	AVornicViewerGameState* State = World->GetGameState<AVornicViewerGameState>();
	UVornicData* Data = State ? State->GetVornicData() : nullptr;
	const FVornicGUID Key = Entity->GetEntityGuid();
	if (Data && Data->GetPackage(Key.PackageID))
	{
		Data->AddNetEntity(Entity);
		return;
	}
	UVornicGameInstance* Instance = Cast<UVornicGameInstance>(World->GetGameInstance());
	const TSharedPtr<FVornicPendingNetEntities> Pending =
		Instance && Instance->GetPendingNetEntities() ? Instance->GetPendingNetEntities() : (Data ? Data->GetPendingNetEntities() : nullptr);
	if (Pending && Key.IsValid())
	{
		Pending->FindOrAdd(Key.PackageID).Add(FVornicEntityRef(Entity));
	}
}

bool UVornicData::IsMainPackageLoaded() const
{
	const UVornicPackage* Main = GetPackage(MainPackageID);
	return Main && Main->IsLocallyLoaded();
}

void UVornicData::KeepForScene(UObject* Object)
{
	if (Object)
	{
		SceneObjects.RemoveAll([](const TWeakObjectPtr<UObject>& Kept) { return !Kept.IsValid(); });
		SceneObjects.Add(Object);
	}
}

void UVornicData::BeginDestroy()
{
	for (const TWeakObjectPtr<UObject>& Kept : SceneObjects)
	{
		if (UObject* Object = Kept.Get())
		{
			Object->MarkAsGarbage();
		}
	}
	SceneObjects.Empty();
	Super::BeginDestroy();
}

void UVornicData::AddNote(UVornicNote* Note)
{
	if (Note)
	{
		Notes.Add(Note);
	}
}

void UVornicData::AddVariableWriter(uint32 Group, AVornicVariableWriterNode* Writer)
{
	if (Writer)
	{
		VariableWriters.Add(Group, Writer);
	}
}

void UVornicData::SetupViewerStartGUIDs()
{
	ViewerStartGUIDs.Reset();
	for (AVornicTransformNode* Node : {ViewerStartComponent, ViewerStartRefencePlane, ViewerStartLeftHand, ViewerStartRightHand})
	{
		if (!IsValid(Node))
		{
			continue;
		}
		if (Node->GetEntityGuid().IsValid())
		{
			ViewerStartGUIDs.Add(Node->GetEntityGuid());
		}
		for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetRecursiveChildren())
		{
			if (Child.IsValid() && Child->GetEntityGuid().IsValid())
			{
				ViewerStartGUIDs.Add(Child->GetEntityGuid());
			}
		}
	}
}

void UVornicData::AddWrittenLanguage(const FString& Code, const TArray<FVornicGUID>& NodeGuids)
{
	if (!Code.IsEmpty())
	{
		WrittenLanguages.FindOrAdd(Code).Append(NodeGuids);
	}
}

void UVornicData::DeleteOtherWrittenLanguages(const FString& Tag)
{
	TArray<FString> Codes;
	WrittenLanguages.GetKeys(Codes);
	for (const FString& Code : Codes)
	{
		if (!Code.Equals(Tag, ESearchCase::IgnoreCase))
		{
			WrittenLanguages.Remove(Code);
		}
	}
}

FString UVornicData::ResolveWrittenLanguage() const
{
	if (WrittenLanguages.Num() == 0)
	{
		return FString();
	}
	const AVornicViewerGameState* State = GetTypedOuter<AVornicViewerGameState>();
	const FString Selected = State ? State->GetSelectedWrittenLanguageTag() : FString();
	if (!Selected.IsEmpty() && WrittenLanguages.Contains(Selected))
	{
		return Selected;
	}
	for (const auto& Locale : SupportedLocales)
	{
		if (WrittenLanguages.Contains(Locale.Key))
		{
			return Locale.Key;
		}
	}
	for (const auto& Language : WrittenLanguages)
	{
		return Language.Key;
	}
	return FString();
}

void UVornicData::OnSceneStart()
{
	const FString Tag = ResolveWrittenLanguage();
	if (!Tag.IsEmpty())
	{
		DeleteOtherWrittenLanguages(Tag);
	}
}

void UVornicData::SetVornicReadOnly(bool b)
{
	bVornicReadOnly = b;
	OnReadOnlyChanged.Broadcast(b);
}

void UVornicData::SetDashboardProject(const FString& ProjectGuid, const FString& ProjectName, const FString& WriteKey, const FString& UploadKey,
	const FString& FolderGuid, const FString& AttributesKey, bool bCollectNotes)
{
	DashboardProjectGuid = ProjectGuid;
	DashboardProjectName = ProjectName;
	DashboardWriteKey = WriteKey;
	DashboardUploadKey = UploadKey;
	DashboardFolderGuid = FolderGuid;
	DashboardAttributesKey = AttributesKey;
	bDashboardCollectNotes = bCollectNotes;
}

void UVornicData::SetDashboardNotesVisibility(const FString& Visibility, const FString& Exceptions)
{
	DashboardNotesVisibility = Visibility;
	DashboardNotesExceptions = Exceptions;
}

bool UVornicData::GetDashboardNotesShared(const FString& UserName) const
{
	if (DashboardNotesVisibility.IsEmpty())
	{
		return false;
	}
	const FString User = UserName.TrimStartAndEnd().ToLower();
	TArray<FString> Entries;
	DashboardNotesExceptions.ParseIntoArray(Entries, TEXT(","), true);
	bool bListed = false;
	for (const FString& Entry : Entries)
	{
		if (Entry.TrimStartAndEnd().ToLower() == User)
		{
			bListed = true;
			break;
		}
	}
	return DashboardNotesVisibility.Equals(TEXT("all"), ESearchCase::IgnoreCase) ? !bListed : bListed;
}

bool UVornicData::IsKeyReference(const FString& Text)
{
	if (Text.Len() != 36)
	{
		return false;
	}
	for (int32 Index = 0; Index < 36; ++Index)
	{
		const TCHAR C = Text[Index];
		if (Index == 8 || Index == 13 || Index == 18 || Index == 23)
		{
			if (C != TEXT('-'))
			{
				return false;
			}
		}
		else if (!((C >= TEXT('0') && C <= TEXT('9')) || (C >= TEXT('a') && C <= TEXT('f')) || (C >= TEXT('A') && C <= TEXT('F'))))
		{
			return false;
		}
	}
	return true;
}

bool UVornicData::HasDashboardKeyReferences() const
{
	return IsKeyReference(DashboardWriteKey) || IsKeyReference(DashboardUploadKey) || IsKeyReference(DashboardAttributesKey);
}

void UVornicData::RegisterUnrealMaterial(const FString& Name, UMaterialInterface* Material)
{
	if (Material && !Name.IsEmpty())
	{
		UnrealMaterials.AddUnique(Material);
		MaterialsByName.Add(Name, Material);
	}
}

void UVornicData::LoadUnrealMaterials()
{
	if (!MaterialsByName.IsEmpty())
	{
		return;
	}
	for (const FString& Name : FVornicMaterialUtils::GetMasterMaterialNames())
	{
		UMaterialInterface* Material = Cast<UMaterialInterface>(
			LoadObject<UObject>(nullptr, *FVornicMaterialUtils::GetMasterMaterialPath(Name), nullptr, LOAD_NoWarn));
		if (Material)
		{
			RegisterUnrealMaterial(Name, Material);
		}
		else
		{
			UE_LOG(LogTemp, Warning, TEXT("Master material %s is missing"), *Name);
		}
	}
}

UMaterialInterface* UVornicData::GetUnrealMaterial(const FString& Name) const
{
	UMaterialInterface* const* Found = MaterialsByName.Find(Name);
	return Found ? *Found : nullptr;
}
