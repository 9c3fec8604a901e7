/*
 * Converts package records between their JSON text and the structures the program uses. Reading
 * takes a "Package" or "Catalog" record, then the resource list and optional languages, and fills
 * the metadata record and, on request, the fuller JSON data. Fields are read leniently: a missing
 * or odd value becomes empty, and only a missing record or broken JSON fails the call. Writing
 * produces a "Package" record under the same field names, with the scene's bounds on its own
 * resource entry, where the reader looks for them first.
 */
#include "Package/VRPackageTypes.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/LimitSetting.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

namespace VRPackageTypesLimits
{
// Entries read of each list of a package's JSON (Engine.ini [VornicPackages] MaxPackageListEntries).
const TLimitSetting<int32> MaxListEntries(TEXT("VornicPackages"), TEXT("MaxPackageListEntries"), 100000, 1);
}

namespace
{

// Empty text and broken JSON both give a null pointer, so callers test a single condition.
TSharedPtr<FJsonObject> ParseObject(const FString& Text)
{
	TSharedPtr<FJsonObject> Object;
	if (Text.IsEmpty())
	{
		return Object;
	}
	TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(Text);
	if (!FJsonSerializer::Deserialize(Reader, Object))
	{
		Object.Reset();
	}
	return Object;
}

// A value that gives no text but does give a number is written with 17 significant digits, enough
// to read the same double back. Null, arrays and objects give an empty string.
FString StringOf(const TSharedPtr<FJsonValue>& Value)
{
	FString Text;
	if (Value.IsValid() && !Value->TryGetString(Text))
	{
		double Number = 0;
		if (Value->TryGetNumber(Number))
		{
			Text = FString::Printf(TEXT("%.17g"), Number);
		}
	}
	return Text;
}

// Cannot tell a missing field from an empty one; callers that care use HasField first.
FString StringField(const FJsonObject& Object, const TCHAR* Name)
{
	const TSharedPtr<FJsonValue>* Value = Object.Values.Find(Name);
	return Value ? StringOf(*Value) : FString();
}

// Missing counts as false. The text forms are tried only when the value itself does not convert to
// a boolean.
bool BoolField(const FJsonObject& Object, const TCHAR* Name)
{
	const TSharedPtr<FJsonValue>* Value = Object.Values.Find(Name);
	if (!Value || !Value->IsValid())
	{
		return false;
	}
	bool bFlag = false;
	if ((*Value)->TryGetBool(bFlag))
	{
		return bFlag;
	}
	const FString Text = StringOf(*Value);
	return Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Text == TEXT("1");
}

TArray<FString> StringList(const FJsonObject& Object, const TCHAR* Name)
{
	TArray<FString> Out;
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (Object.TryGetArrayField(Name, Array) && Array)
	{
		const int32 MaxListEntries = VRPackageTypesLimits::MaxListEntries.Get();
		for (const TSharedPtr<FJsonValue>& Value : *Array)
		{
			// The limit counts texts kept, so skipped entries do not use it up.
			if (Out.Num() >= MaxListEntries)
			{
				break;
			}
			FString Text;
			if (Value.IsValid() && Value->TryGetString(Text))
			{
				Out.Add(Text);
			}
		}
	}
	return Out;
}

// Adds to Out without clearing it. Entries lacking a tag or a name are skipped, and a repeated tag
// takes the name read last.
void ReadLanguageArray(const FJsonObject& Object, const TCHAR* Name, TMap<FString, FString>& Out)
{
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (!Object.TryGetArrayField(Name, Array) || !Array)
	{
		return;
	}
	const int32 MaxListEntries = VRPackageTypesLimits::MaxListEntries.Get();
	for (const TSharedPtr<FJsonValue>& Value : *Array)
	{
		const TSharedPtr<FJsonObject>* Entry = nullptr;
		if (!Value.IsValid() || !Value->TryGetObject(Entry) || !Entry || !Entry->IsValid() || Out.Num() >= MaxListEntries)
		{
			continue;
		}
		FString Tag;
		FString LanguageName;
		if ((*Entry)->TryGetStringField(TEXT("tag"), Tag) && (*Entry)->TryGetStringField(TEXT("name"), LanguageName))
		{
			Out.Add(Tag, LanguageName);
		}
	}
}

// A corner as [x, y, z] or {"X": .., "Y": .., "Z": ..} (either letter case).
bool ReadVector(const TSharedPtr<FJsonValue>& Value, FVector& Out)
{
	if (!Value.IsValid())
	{
		return false;
	}
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (Value->TryGetArray(Array) && Array)
	{
		// Exactly three numbers are required: [1, 2] is refused rather than filled up with a zero.
		// Out is left untouched on every failure.
		if (Array->Num() != 3)
		{
			return false;
		}
		double Parts[3];
		for (int32 Index = 0; Index < 3; ++Index)
		{
			if (!(*Array)[Index].IsValid() || !(*Array)[Index]->TryGetNumber(Parts[Index]))
			{
				return false;
			}
		}
		Out = FVector(Parts[0], Parts[1], Parts[2]);
		return true;
	}
	const TSharedPtr<FJsonObject>* Object = nullptr;
	if (Value->TryGetObject(Object) && Object && Object->IsValid())
	{
		double X = 0;
		double Y = 0;
		double Z = 0;
		const bool bUpper = (*Object)->TryGetNumberField(TEXT("X"), X) && (*Object)->TryGetNumberField(TEXT("Y"), Y) &&
							(*Object)->TryGetNumberField(TEXT("Z"), Z);
		// The lower-case names are tried as a full set when the upper-case set is incomplete, and
		// they overwrite whatever the first attempt had stored.
		const bool bLower = bUpper || ((*Object)->TryGetNumberField(TEXT("x"), X) && (*Object)->TryGetNumberField(TEXT("y"), Y) &&
										  (*Object)->TryGetNumberField(TEXT("z"), Z));
		if (bLower)
		{
			Out = FVector(X, Y, Z);
			return true;
		}
	}
	return false;
}

// A corner of the scene's box as the package file holds it: [X, Y, Z] in the document's axes, whose X
// runs opposite to the engine's.
TSharedPtr<FJsonValue> CornerValue(const FVector& Corner)
{
	// Only X changes sign: the engine corner (100, 50, 20) is written as [-100, 50, 20].
	return MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
		MakeShared<FJsonValueNumber>(-Corner.X), MakeShared<FJsonValueNumber>(Corner.Y), MakeShared<FJsonValueNumber>(Corner.Z)});
}

// The resource entry's "MetaData"."BoundingBox" when the entry is the scene's (its GUID is the
// metadata record's) and the record has bounds.
void AddSceneBounds(FJsonObject& Entry, const FString& ResourceGuid, const FVRPackageMetaData& MetaData)
{
	// The empty check matters because a resource without a GUID would otherwise match a record
	// without one and receive its bounds.
	if (!MetaData.BoundingBox.IsValid || MetaData.Guid.IsEmpty() || ResourceGuid != MetaData.Guid)
	{
		return;
	}
	TSharedPtr<FJsonObject> Box = MakeShared<FJsonObject>();
	Box->SetField(TEXT("Max"), CornerValue(MetaData.BoundingBox.Max));
	Box->SetField(TEXT("Min"), CornerValue(MetaData.BoundingBox.Min));
	TSharedPtr<FJsonObject> Meta = MakeShared<FJsonObject>();
	Meta->SetObjectField(TEXT("BoundingBox"), Box);
	Entry.SetObjectField(TEXT("MetaData"), Meta);
}

// The box of a "MetaData" object's "BoundingBox"; invalid when it has none or a corner does not read.
FBox ReadBoundingBox(const FJsonObject& Holder)
{
	const TSharedPtr<FJsonObject>* MetaData = nullptr;
	const TSharedPtr<FJsonObject>* Box = nullptr;
	if (!Holder.TryGetObjectField(TEXT("MetaData"), MetaData) || !MetaData || !MetaData->IsValid() ||
		!(*MetaData)->TryGetObjectField(TEXT("BoundingBox"), Box) || !Box || !Box->IsValid())
	{
		return FBox(ForceInit);
	}
	FVector Min;
	FVector Max;
	const TSharedPtr<FJsonValue>* MinValue = (*Box)->Values.Find(TEXT("Min"));
	const TSharedPtr<FJsonValue>* MaxValue = (*Box)->Values.Find(TEXT("Max"));
	// Both corners must read. FBox(Min, Max) marks the box valid and FBox(ForceInit) marks it
	// invalid, which is how callers tell the two outcomes apart.
	return MinValue && MaxValue && ReadVector(*MinValue, Min) && ReadVector(*MaxValue, Max) ? FBox(Min, Max) : FBox(ForceInit);
}

TArray<TSharedPtr<FJsonValue>> StringValues(const TArray<FString>& Texts)
{
	TArray<TSharedPtr<FJsonValue>> Values;
	for (const FString& Text : Texts)
	{
		Values.Add(MakeShared<FJsonValueString>(Text));
	}
	return Values;
}
} // namespace

// Returns false before touching OutMeta when the text is not JSON or has neither record. After
// that point it always succeeds, with missing fields left empty. OutJson may be null, and
// languages that are empty or do not parse do not fail the call.
bool DeserializeVRPackageMetaData(FVRPackageMetaData& OutMeta, FVRPackageJsonData* OutJson, const FString& JsonText, FString LanguagesText)
{
	const TSharedPtr<FJsonObject> Root = ParseObject(JsonText);
	if (!Root.IsValid())
	{
		return false;
	}
	const TSharedPtr<FJsonObject>* Record = nullptr;
	int32 ModelType = 0;
	// "Package" is tried first, so a document with both records is read as a package.
	if (Root->TryGetObjectField(TEXT("Package"), Record) && Record && Record->IsValid())
	{
		ModelType = static_cast<int32>(EVRModelTypes::e_Package);
	}
	else if (Root->TryGetObjectField(TEXT("Catalog"), Record) && Record && Record->IsValid())
	{
		ModelType = static_cast<int32>(EVRModelTypes::e_Catalog);
	}
	else
	{
		return false;
	}
	const FJsonObject& Item = **Record;
	FVRPackageJsonData Json;
	OutMeta.ModelType = ModelType;
	// "ID" is used only when there is no "GUID" field at all; a "GUID" that is present but empty
	// stays empty.
	OutMeta.Guid = Item.HasField(TEXT("GUID")) ? StringField(Item, TEXT("GUID")) : StringField(Item, TEXT("ID"));
	OutMeta.Title = StringField(Item, TEXT("Title"));
	OutMeta.ImageID = StringField(Item, TEXT("ImageID"));
	OutMeta.Publisher = StringField(Item, TEXT("Publisher"));
	OutMeta.Description = StringField(Item, TEXT("Description"));
	OutMeta.Date = StringField(Item, TEXT("_Date"));
	OutMeta.Tags = StringList(Item, TEXT("Tags"));
	Json.Version = StringField(Item, TEXT("Version"));
	Json.IsVRStore = BoolField(Item, TEXT("IsVRStore"));
	Json.ResourcesID = StringList(Item, TEXT("ResourcesID"));

	// Cleared first, so that a record used again does not keep resources of the package it held
	// before.
	OutMeta.Resources.Reset();
	const TArray<TSharedPtr<FJsonValue>>* Resources = nullptr;
	if (Root->TryGetArrayField(TEXT("Resources"), Resources) && Resources)
	{
		const int32 MaxListEntries = VRPackageTypesLimits::MaxListEntries.Get();
		for (const TSharedPtr<FJsonValue>& Value : *Resources)
		{
			const TSharedPtr<FJsonObject>* Entry = nullptr;
			// Malformed entries are skipped one by one. Once the limit is reached the remaining
			// entries are passed over too, along with any bounds they carry.
			if (!Value.IsValid() || !Value->TryGetObject(Entry) || !Entry || !Entry->IsValid() || OutMeta.Resources.Num() >= MaxListEntries)
			{
				continue;
			}
			FString Type = StringField(**Entry, TEXT("Type"));
			// Stored under "vrsim" so that both spellings are one kind for GetMetaType, which
			// compares keys exactly.
			if (Type.Equals(TEXT("vrzim"), ESearchCase::IgnoreCase))
			{
				Type = TEXT("vrsim");
			}
			FVRPackageResourcesData Resource;
			Resource.Id = (*Entry)->HasField(TEXT("GUID")) ? StringField(**Entry, TEXT("GUID")) : StringField(**Entry, TEXT("ID"));
			Resource.Link = StringField(**Entry, TEXT("Link"));
			Resource.Version = StringField(**Entry, TEXT("Version"));
			OutMeta.Resources.Add(Type, Resource);
			// The scene's bounds ride on its resource entry; the first entry that has them gives them.
			if (!Json.BoundingBox.IsValid)
			{
				Json.BoundingBox = ReadBoundingBox(**Entry);
			}
		}
	}
	if (!Json.BoundingBox.IsValid)
	{
		// Packages saved by earlier builds of this viewer hold them once beside "Resources".
		Json.BoundingBox = ReadBoundingBox(*Root);
	}
	// A null result skips both language lists and leaves them empty.
	if (const TSharedPtr<FJsonObject> Languages = ParseObject(LanguagesText))
	{
		ReadLanguageArray(*Languages, TEXT("Languages"), Json.Languages);
		ReadLanguageArray(*Languages, TEXT("TranslationLanguages"), Json.TranslationLanguages);
	}
	// The record carries the package JSON's own values too, for callers that keep only the record.
	OutMeta.Version = Json.Version;
	OutMeta.IsVRStore = Json.IsVRStore;
	OutMeta.ResourcesID = Json.ResourcesID;
	OutMeta.Languages = Json.Languages;
	OutMeta.TranslationLanguages = Json.TranslationLanguages;
	OutMeta.BoundingBox = Json.BoundingBox;
	// Comes last because the move empties Json, from which the record's fields are copied above.
	if (OutJson)
	{
		*OutJson = MoveTemp(Json);
	}
	return true;
}

// Fills only this record; the values of the package JSON are still kept, as the shared function
// copies them into it.
bool FVRPackageMetaData::Deserialize(const FString& JsonText, FString LanguagesText)
{
	return DeserializeVRPackageMetaData(*this, nullptr, JsonText, MoveTemp(LanguagesText));
}

int32 GetVRPackageMetaDataType(const FVRPackageMetaData& Meta)
{
	return Meta.GetType();
}

// Builds the document in memory and gives its text to OutJson if one is passed. Item fields come
// from Package, while MetaData supplies the scene's bounds and the fallback resources. OutJson is
// written only after the whole document has been serialized.
bool FVornicVRPackageManager::SerializeVRPackageJson(const FString& PackageGuid, const FPackageData& Package, const FVRPackageMetaData& MetaData,
	FString* OutJson)
{
	TSharedPtr<FJsonObject> Item = MakeShared<FJsonObject>();
	Item->SetStringField(TEXT("Description"), Package.Description);
	Item->SetNumberField(TEXT("Downloads"), Package.Downloads);
	// A GUID passed in replaces the package's own, so the same data can be saved under another
	// identity.
	Item->SetStringField(TEXT("GUID"), PackageGuid.IsEmpty() ? Package.Guid : PackageGuid);
	Item->SetStringField(TEXT("ImageID"), Package.ImageId);
	// A package saved here is never a store package and has no likes yet.
	Item->SetBoolField(TEXT("IsVRStore"), false);
	Item->SetNumberField(TEXT("Likes"), 0);
	Item->SetStringField(TEXT("Publisher"), Package.Publisher);
	Item->SetArrayField(TEXT("ResourcesID"), StringValues(Package.ResourcesId));
	Item->SetArrayField(TEXT("Tags"), StringValues(Package.Tags));
	Item->SetStringField(TEXT("Title"), Package.Title);
	Item->SetStringField(TEXT("Version"), Package.Version);
	Item->SetStringField(TEXT("_Date"), Package.Date);

	TArray<TSharedPtr<FJsonValue>> Resources;
	for (const FPackageResource& Resource : Package.Resources)
	{
		TSharedPtr<FJsonObject> Entry = MakeShared<FJsonObject>();
		Entry->SetStringField(TEXT("GUID"), Resource.Guid);
		Entry->SetStringField(TEXT("Link"), Resource.Link);
		Entry->SetStringField(TEXT("Type"), Resource.Type);
		Entry->SetStringField(TEXT("Version"), Resource.Version);
		// Adds bounds only to the entry whose GUID is the metadata record's; the others are
		// written without "MetaData".
		AddSceneBounds(*Entry, Resource.Guid, MetaData);
		Resources.Add(MakeShared<FJsonValueObject>(Entry));
	}
	// The fallback applies to an empty list only: one resource in Package is enough for those of
	// MetaData to be left out.
	if (Package.Resources.Num() == 0)
	{
		// Without a resource list of its own the package keeps the scene's resources.
		for (const auto& Pair : MetaData.Resources)
		{
			TSharedPtr<FJsonObject> Entry = MakeShared<FJsonObject>();
			Entry->SetStringField(TEXT("GUID"), Pair.Value.Id);
			Entry->SetStringField(TEXT("Link"), Pair.Value.Link);
			// Here the type is the map's key, so a resource read as "vrzim" is written back as
			// "vrsim".
			Entry->SetStringField(TEXT("Type"), Pair.Key);
			Entry->SetStringField(TEXT("Version"), Pair.Value.Version);
			AddSceneBounds(*Entry, Pair.Value.Id, MetaData);
			Resources.Add(MakeShared<FJsonValueObject>(Entry));
		}
	}
	TSharedPtr<FJsonObject> Root = MakeShared<FJsonObject>();
	Root->SetObjectField(TEXT("Package"), Item);
	Root->SetArrayField(TEXT("Resources"), Resources);

	FString Text;
	// The pretty policy indents the output and breaks it into lines, which keeps the saved text
	// readable.
	TSharedRef<TJsonWriter<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Text);
	if (!FJsonSerializer::Serialize(Root.ToSharedRef(), Writer))
	{
		return false;
	}
	if (OutJson)
	{
		*OutJson = Text;
	}
	return true;
}
