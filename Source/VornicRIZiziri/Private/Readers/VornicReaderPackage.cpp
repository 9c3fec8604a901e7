/*
 * Gives the reading code its operations on one shared package: records enter by key, are handed
 * over when complete, or are withdrawn. A record sits in `UnfinishedRecords` while it is being
 * filled, and `FinishLoad` moves it to `RecordQueue`, so its fields should be set before that
 * call. `Objects` holds just the records with a valid key, which is what `FindRecord` searches.
 * Scene type, progress and document node records are built here and queued in the same call.
 */
#include "Readers/VornicReaderPackage.h"

#include "Data/VornicData.h"
#include "Misc/Paths.h"
#include "Data/VornicTransform.h"
#include "Misc/ConfinedPath.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderPackage, Log, All);

FVornicReaderPackageManager::FVornicReaderPackageManager(TSharedPtr<FVornicReaderPackage> InPackage)
	: Package(MoveTemp(InPackage))
{
}

void FVornicReaderPackageManager::Register(const FVornicLoadedDataPtr& Record, const FVornicGUID& Key)
{
	// Without a valid key the record is tracked as unfinished but cannot be found through
	// `FindRecord`. Adding under a key already present replaces the earlier entry.
	if (Key.IsValid())
	{
		Record->GUID = Key;
		Package->Objects.Add(Key, Record);
	}
	Package->UnfinishedRecords.Add(Record);
}

void FVornicReaderPackageManager::FinishLoad(const FVornicLoadedDataPtr& Record)
{
	if (!Record)
	{
		return;
	}
	Package->UnfinishedRecords.Remove(Record);
	Package->RecordQueue.Enqueue(Record);
}

void FVornicReaderPackageManager::RemoveUnfinished(const FVornicLoadedDataPtr& Record)
{
	if (!Record)
	{
		return;
	}
	Package->UnfinishedRecords.Remove(Record);
	if (Record->GUID.IsValid())
	{
		// Only this record's own entry: a later record under the same key stays.
		const FVornicLoadedDataPtr* Registered = Package->Objects.Find(Record->GUID);
		if (Registered && *Registered == Record)
		{
			Package->Objects.Remove(Record->GUID);
		}
	}
}

FVornicLoadedDataPtr FVornicReaderPackageManager::FindRecord(const FVornicGUID& Key) const
{
	const FVornicLoadedDataPtr* Found = Key.IsValid() ? Package->Objects.Find(Key) : nullptr;
	return Found ? *Found : FVornicLoadedDataPtr();
}

FVornicGUID FVornicReaderPackageManager::GenGuid() const
{
	return FVornicGUID(GetPackageID(), FGuid::NewGuid());
}

FVornicGUID FVornicReaderPackageManager::CreateGuid(const FString& Text) const
{
	if (Text.IsEmpty())
	{
		return FVornicGUID::InvalidGUID;
	}
	// Built from the package ID and the text with no random part, unlike `GenGuid`, which makes a
	// new key on each call.
	return FVornicGUID(GetPackageID(), Text);
}

void FVornicReaderPackageManager::RemapUniName(FString& Name)
{
	if (!bIsImportOperation || Name.IsEmpty())
	{
		return;
	}
	// A name seen before gets the same replacement again, so repeated uses of one name still match
	// each other after the remap.
	if (const FString* Renamed = UniNameRemap.Find(Name))
	{
		Name = *Renamed;
		return;
	}
	const FString NewName = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	UniNameRemap.Add(Name, NewName);
	Name = NewName;
}

void FVornicReaderPackageManager::ApplySceneType(int32 SceneType)
{
	TSharedPtr<FVornicLoadedSceneType> Record = MakeShared<FVornicLoadedSceneType>();
	Record->SceneType = SceneType;
	Package->UnfinishedRecords.Add(Record);
	FinishLoad(Record);
}

void FVornicReaderPackageManager::SendProgress(int32 Percent, const FString& Detail, const FString& Title, int32 ItemIndex, int32 ItemCount)
{
	TSharedPtr<FVornicLoadedProgress> Record = MakeShared<FVornicLoadedProgress>();
	Record->Title = Title;
	Record->Detail = Detail;
	Record->Percent = Percent;
	Record->ItemIndex = ItemIndex;
	Record->ItemCount = ItemCount;
	Package->UnfinishedRecords.Add(Record);
	FinishLoad(Record);
}

TSharedPtr<FVornicLoadedDocumentNode> FVornicReaderPackageManager::ApplyDocumentNodeData(const FMatrix& Matrix)
{
	TSharedPtr<FVornicLoadedDocumentNode> Record = CreateActorData<FVornicLoadedDocumentNode>(Package->PackageGUID);
	TSharedPtr<FVornicLoadedData> TransformRecord;
	FVornicTransform* Transform = CreateVornicObject<FVornicTransform, FVornicLoadedData>(GenGuid(), TransformRecord);
	Transform->SetTransform(Matrix, false, false, true);
	// The transform is queued ahead of the node that refers to it, so a consumer taking records in
	// order meets it first.
	FinishLoad(TransformRecord);
	const int32 PackageID = GetPackageID();
	// Package 3, if it is not the main package, is named "Scene_3".
	Record->Name = PackageID == UVornicData::MainPackageID ? FString(TEXT("TheScene")) : FString::Printf(TEXT("Scene_%d"), PackageID);
	Record->TransformReference = TransformRecord->Reference;
	Record->GlobalTransform = Transform->GetTransform();
	Record->bVisible = true;
	FinishLoad(Record);
	return Record;
}

bool FVornicReaderPackageManager::IsGlobalVar(const FString& Name)
{
	int32 Underscore = INDEX_NONE;
	if (!Name.FindChar(TEXT('_'), Underscore))
	{
		return false;
	}
	// Only the text before the first underscore counts: "Global_speed" matches, while
	// "my_global_x" and plain "global" do not.
	return Name.Left(Underscore).Equals(TEXT("global"), ESearchCase::IgnoreCase);
}

bool FVornicReaderPackageManager::ResolveInside(const FString& Base, const FString& Relative, FString& OutPath)
{
	return FConfinedPath::ResolveInside(Base, Relative, OutPath);
}
