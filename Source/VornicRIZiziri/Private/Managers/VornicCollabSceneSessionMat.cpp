// Material edits of the scene UI's material tool, sent to the room and applied on the others as the
// material's own changes.
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/LimitSetting.h"

#include "Collab/VornicCollab.h"
#include "Data/VornicData.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Collab/VornicRelaySpace.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialTypes.h"
#include "Templates/UnrealTemplate.h"

namespace VornicCollabSceneSessionMat
{
	// Four decimals, as every value of the room.
	using VornicRelaySpace::R4;

	// The package ID is not part of this text, so it names a material only within the main
	// package; that is why senders test IsShared first. The material is dereferenced unchecked, so
	// callers must have tested it.
	FString RoomGuid(const AVornicMaterial* Material)
	{
		return Material->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	}

	// A material whose edits are shared: alive and one of the main package's.
	bool IsShared(const AVornicMaterial* Material)
	{
		return IsValid(Material) && !Material->IsActorBeingDestroyed() && Material->GetEntityGuid().PackageID == UVornicData::MainPackageID;
	}

	// The type's family and sub-type on the wire; false for the types that do not travel.
	bool WireType(EVornicMaterialType Type, const TCHAR*& OutFamily, int32& OutSub)
	{
		// OutSub is set for every type, while OutFamily is written only when the result is true.
		// Callers must not use the family after a false.
		OutSub = 0;
		switch (Type)
		{
		case EVornicMaterialType::eVornicGlass:
		case EVornicMaterialType::eVornicThinGlass:
			// Thin glass shares the wire name of glass, so ApplyMaterial on a peer picks plain
			// glass for both. Shiny metal arrives as plain metal in the same way.
			OutFamily = TEXT("glass");
			return true;
		case EVornicMaterialType::eVornicMetal:
		case EVornicMaterialType::eVornicShinyMetal:
			OutFamily = TEXT("metal");
			return true;
		case EVornicMaterialType::eVornicMetallicPaint:
			OutFamily = TEXT("metal");
			// Sub-type 1 is what ApplyMaterial reads back as metallic paint; any other number
			// within "metal" becomes plain metal. Both switches must change together.
			OutSub = 1;
			return true;
		case EVornicMaterialType::eVornicPlastic:
			OutFamily = TEXT("plastic");
			return true;
		case EVornicMaterialType::eVornicEmitter:
			OutFamily = TEXT("emitter");
			return true;
		case EVornicMaterialType::eVornicWater:
			OutFamily = TEXT("water");
			return true;
		case EVornicMaterialType::eVornicOpenWater:
			OutFamily = TEXT("water");
			OutSub = 1;
			return true;
		default:
			return false;
		}
	}

	// NoteMat drops an edit that lacks either "guid" or "op", so every edit starts from this pair.
	TSharedRef<FJsonObject> NewEdit(const AVornicMaterial* Material, const TCHAR* Op)
	{
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("guid"), RoomGuid(Material));
		Ev->SetStringField(TEXT("op"), Op);
		return Ev;
	}

	// A received number that is not finite counts as the default; values stay within a sane range.
	double ReadNumber(const TSharedPtr<FJsonObject>& Object, const TCHAR* Key, double Default, double Limit)
	{
		const double Value = VornicCollab::JsonNumber(Object, Key, Default);
		// The finite test comes first because clamping does not turn NaN into a usable number.
		// With a limit of 8, 20 gives 8 and -20 gives -8; the default itself is returned
		// unclamped.
		return FMath::IsFinite(Value) ? FMath::Clamp(Value, -Limit, Limit) : Default;
	}

	// Out is written only on success. A missing component counts as 0, and alpha is fixed at 1
	// because opacity travels as an edit of its own.
	bool ReadColor(const TSharedRef<FJsonObject>& Ev, FLinearColor& Out)
	{
		const TSharedPtr<FJsonObject>* C = nullptr;
		if (!Ev->TryGetObjectField(TEXT("c"), C) || !C || !C->IsValid())
		{
			return false;
		}
		Out = FLinearColor(float(ReadNumber(*C, TEXT("r"), 0.0, 1.0e4)), float(ReadNumber(*C, TEXT("g"), 0.0, 1.0e4)),
			float(ReadNumber(*C, TEXT("b"), 0.0, 1.0e4)), 1.f);
		return true;
	}
}

void UVornicCollabSceneSession::NotifyMaterialType(AVornicMaterial* Material, EVornicMaterialType Type)
{
	using namespace VornicCollabSceneSessionMat;
	const TCHAR* Family = nullptr;
	int32 Sub = 0;
	// WireType fills Family and Sub inside this condition, so it has to stay ahead of their use
	// below. A type without a wire form ends here, neither noted nor sent.
	if (!CanSendNotice() || !IsShared(Material) || !WireType(Type, Family, Sub))
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = NewEdit(Material, TEXT("type"));
	Ev->SetStringField(TEXT("type"), Family);
	Ev->SetNumberField(TEXT("sub"), Sub);
	// The sender notes its own edit too, so that MatRows lists local edits beside those received
	// from peers.
	NoteMat(Ev);
	SendEv(TEXT("mat"), Ev);
}

void UVornicCollabSceneSession::NotifyMaterialValue(AVornicMaterial* Material, FName Key, float Value)
{
	using namespace VornicCollabSceneSessionMat;
	if (!CanSendNotice() || !IsShared(Material))
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = NewEdit(Material, TEXT("value"));
	Ev->SetStringField(TEXT("key"), Key.ToString());
	// The number goes out on a hundredfold scale as far as the receiver is concerned:
	// ApplyMaterial divides it by 100, so 35 is applied as 0.35.
	Ev->SetNumberField(TEXT("v"), R4(double(Value)));
	NoteMat(Ev);
	SendEv(TEXT("mat"), Ev);
}

void UVornicCollabSceneSession::NotifyMaterialColor(AVornicMaterial* Material, const FLinearColor& Color, int32 Slot)
{
	using namespace VornicCollabSceneSessionMat;
	if (!CanSendNotice() || !IsShared(Material))
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = NewEdit(Material, TEXT("color"));
	const TSharedRef<FJsonObject> C = MakeShared<FJsonObject>();
	C->SetNumberField(TEXT("r"), R4(double(Color.R)));
	C->SetNumberField(TEXT("g"), R4(double(Color.G)));
	C->SetNumberField(TEXT("b"), R4(double(Color.B)));
	Ev->SetObjectField(TEXT("c"), C);
	// The slot is part of what NoteMat compares, so colours for slots 0 and 1 of one material are
	// kept as two notes.
	Ev->SetNumberField(TEXT("slot"), Slot);
	NoteMat(Ev);
	SendEv(TEXT("mat"), Ev);
}

void UVornicCollabSceneSession::ApplyMaterial(const TSharedRef<FJsonObject>& Ev)
{
	using namespace VornicCollabSceneSessionMat;
	// The edit is noted before the material is looked up. An edit for a material this machine
	// cannot find is therefore still listed by MatRows.
	NoteMat(Ev);
	AVornicMaterial* Material = FindMaterial(VornicCollab::JsonString(Ev, TEXT("guid"), FString()));
	if (!IsValid(Material) || Material->IsActorBeingDestroyed())
	{
		return;
	}
	const FString Op = VornicCollab::JsonString(Ev, TEXT("op"), FString());
	if (Op.Equals(TEXT("type"), ESearchCase::IgnoreCase))
	{
		const FString Family = VornicCollab::JsonString(Ev, TEXT("type"), FString());
		// The limit keeps the number well inside int32 before the cast, which cuts off the
		// fraction: 1.7 selects sub-type 1.
		const int32 Sub = int32(ReadNumber(Ev, TEXT("sub"), 0.0, 8.0));
		// Stays unset for an unknown family, and the material then keeps the type it has.
		TOptional<EVornicMaterialType> Type;
		if (Family.Equals(TEXT("plastic"), ESearchCase::IgnoreCase))
		{
			Type = EVornicMaterialType::eVornicPlastic;
		}
		else if (Family.Equals(TEXT("metal"), ESearchCase::IgnoreCase))
		{
			Type = Sub == 1 ? EVornicMaterialType::eVornicMetallicPaint : EVornicMaterialType::eVornicMetal;
		}
		else if (Family.Equals(TEXT("glass"), ESearchCase::IgnoreCase))
		{
			Type = EVornicMaterialType::eVornicGlass;
		}
		else if (Family.Equals(TEXT("emitter"), ESearchCase::IgnoreCase))
		{
			Type = EVornicMaterialType::eVornicEmitter;
		}
		else if (Family.Equals(TEXT("water"), ESearchCase::IgnoreCase))
		{
			Type = Sub == 1 ? EVornicMaterialType::eVornicOpenWater : EVornicMaterialType::eVornicWater;
		}
		if (Type)
		{
			Material->Multicast_ChangeMaterialType(*Type);
		}
	}
	else if (Op.Equals(TEXT("color"), ESearchCase::IgnoreCase) || Op.Equals(TEXT("rgb"), ESearchCase::IgnoreCase))
	{
		// Left without a value by its default constructor, so it may be read only after ReadColor
		// has returned true.
		FLinearColor Color;
		if (ReadColor(Ev, Color))
		{
			const bool bSlotted = Op.Equals(TEXT("color"), ESearchCase::IgnoreCase);
			// Only "color" carries a slot; "rgb", the form scene logic uses, goes to slot 0. A
			// received slot is limited to -8 through 8, so 12 is passed on as 8.
			Material->Multicast_ChangeMaterialColor(Color, bSlotted ? int32(ReadNumber(Ev, TEXT("slot"), 0.0, 8.0)) : 0);
		}
	}
	else if (Op.Equals(TEXT("alpha"), ESearchCase::IgnoreCase))
	{
		// This value is applied as it came, unlike "value" with the key "Material.Alpha", which is
		// divided by 100. Half opacity is 0.5 here and 50 there.
		Material->Multicast_ChangeAlpha(float(ReadNumber(Ev, TEXT("v"), 0.0, 1.0e6)));
	}
	else if (Op.Equals(TEXT("tex"), ESearchCase::IgnoreCase))
	{
		// The material refuses names that leave the scene's resource folder.
		Material->SetMatByTexture(VornicCollab::JsonString(Ev, TEXT("v"), FString()));
	}
	else if (Op.Equals(TEXT("value"), ESearchCase::IgnoreCase))
	{
		using FChange = void (AVornicMaterial::*)(float);
		struct FParam
		{
			const TCHAR* Key;
			FChange Change;
		};
		// Each row ties a wire key to the setter that takes its value. A key without a row changes
		// nothing here, although NoteMat has already kept the edit; a new parameter needs its row
		// on the receiving side.
		static const FParam Params[] = {
			{TEXT("Material.Reflection"), &AVornicMaterial::Multicast_ChangeSpecular},
			{TEXT("Material.Roughness"), &AVornicMaterial::Multicast_ChangeRoughness},
			{TEXT("Material.Alpha"), &AVornicMaterial::Multicast_ChangeAlpha},
			{TEXT("Material.Emission"), &AVornicMaterial::Multicast_ChangeEmission},
			{TEXT("Material.IOR"), &AVornicMaterial::Multicast_ChangeIOR},
			{TEXT("Material.Strength"), &AVornicMaterial::Multicast_ChangeVisibleStrength},
			{TEXT("Material.WaveSpeed"), &AVornicMaterial::Multicast_ChangeWaveSpeed},
			{TEXT("Material.WaterDepth"), &AVornicMaterial::Multicast_ChangeWaterDepth},
			{TEXT("Material.WaveSize"), &AVornicMaterial::Multicast_ChangeWaterWaveSize},
			{TEXT("Material.Turbidity"), &AVornicMaterial::Multicast_ChangeWaterTurbidity},
			{TEXT("Material.FlakesScale"), &AVornicMaterial::Multicast_ChangeFlakesScale},
			{TEXT("Material.FlakesCoverage"), &AVornicMaterial::Multicast_ChangeFlakesCoverage},
		};
		const FString Key = VornicCollab::JsonString(Ev, TEXT("key"), FString());
		// The limit applies before the division: 150 becomes 1.5, and nothing beyond 10000 in
		// either direction reaches a setter.
		const float Value = float(ReadNumber(Ev, TEXT("v"), 0.0, 1.0e6) / 100.0);
		for (const FParam& Param : Params)
		{
			if (Key.Equals(Param.Key, ESearchCase::IgnoreCase))
			{
				(Material->*(Param.Change))(Value);
				break;
			}
		}
	}
}

// Keeps one note for each combination of GUID, op, key and slot, the newest at the end. Roughness
// set to 20 and then to 40 leaves a single note with 40, while an edit of another key or slot
// stays beside it. The list's order is the order in which ApplyMatRows later repeats the edits.
void UVornicCollabSceneSession::NoteMat(const TSharedPtr<FJsonObject>& Edit)
{
	if (!Edit.IsValid())
	{
		return;
	}
	const FString Guid = VornicCollab::NormGuid(VornicCollab::JsonString(Edit, TEXT("guid"), FString()));
	const FString Op = VornicCollab::JsonString(Edit, TEXT("op"), FString());
	if (Guid.IsEmpty() || Op.IsEmpty())
	{
		return;
	}
	const FString Key = VornicCollab::JsonString(Edit, TEXT("key"), FString());
	auto SlotOf = [](const TSharedPtr<FJsonObject>& Object) {
		const double Slot = VornicCollab::JsonNumber(Object, TEXT("slot"), 0.0);
		// A missing slot counts as 0, so an edit without one matches a note for slot 0. Clamping
		// before the cast keeps huge numbers inside int64.
		return FMath::IsFinite(Slot) ? int64(FMath::Clamp(Slot, -1.0e9, 1.0e9)) : int64(0);
	};
	const int64 Slot = SlotOf(Edit);
	// The superseded note goes before the room is measured, so an edit that replaces one frees a
	// place for itself even when the list is full.
	MatNotes.RemoveAll([&](const TSharedPtr<FJsonObject>& Note) {
		return Note.IsValid() && VornicCollab::JsonString(Note, TEXT("guid"), FString()).Equals(Guid, ESearchCase::IgnoreCase)
			&& VornicCollab::JsonString(Note, TEXT("op"), FString()).Equals(Op, ESearchCase::IgnoreCase)
			&& VornicCollab::JsonString(Note, TEXT("key"), FString()).Equals(Key, ESearchCase::IgnoreCase) && SlotOf(Note) == Slot;
	});
	// Being static, this is made on the first call and then shared by every session of the
	// process.
	static const TLimitSetting<int32> MaxNotes(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxMatNotes"), MaxMatNotes, 1, 1 << 20);
	// Without room the edit is only left out of the notes. Nothing is reported to the caller,
	// which goes on to send or apply it.
	if (!TableCaps.HasRoom(TEXT("material notes"), MatNotes.Num(), MaxNotes.Get()))
	{
		return;
	}
	// A new object with a fixed set of fields is stored instead of the edit itself, so extra
	// fields in a peer's message do not get into the rows. The GUID is stored in its normalised
	// form, which the comparison above relies on.
	const TSharedRef<FJsonObject> Note = MakeShared<FJsonObject>();
	Note->SetStringField(TEXT("guid"), Guid);
	Note->SetStringField(TEXT("op"), Op);
	for (const TCHAR* Field : {TEXT("type"), TEXT("sub"), TEXT("key"), TEXT("v"), TEXT("c"), TEXT("slot")})
	{
		// Only fields the edit has are copied; an alpha edit, for instance, ends up with "guid",
		// "op" and "v". The values are shared with the edit, not cloned.
		if (const TSharedPtr<FJsonValue> Value = Edit->TryGetField(Field))
		{
			Note->SetField(Field, Value);
		}
	}
	MatNotes.Add(Note);
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::MatRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	Rows.Reserve(MatNotes.Num());
	for (const TSharedPtr<FJsonObject>& Note : MatNotes)
	{
		if (Note.IsValid())
		{
			// The row wraps the note object itself, so a change made through a row would also
			// change the note.
			Rows.Add(MakeShared<FJsonValueObject>(Note));
		}
	}
	return Rows;
}

// Rows are applied from first to last, so a later edit of the same material wins. Skip may be
// null, and its entries must be in the form NormGuid gives or they will not match.
void UVornicCollabSceneSession::ApplyMatRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>* Skip)
{
	// While the depth is above zero CanSendNotice says no, so notices raised by the material's
	// setters are not sent back to the room. The guard restores the old depth on every way out.
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TSharedPtr<FJsonObject>* Edit = nullptr;
		// A malformed row is passed over and the rest are still applied.
		if (!Row.IsValid() || !Row->TryGetObject(Edit) || !Edit || !Edit->IsValid())
		{
			continue;
		}
		if (Skip && Skip->Contains(VornicCollab::NormGuid(VornicCollab::JsonString(*Edit, TEXT("guid"), FString()))))
		{
			continue;
		}
		ApplyMaterial(Edit->ToSharedRef());
	}
}

// Scene logic's material edits: noted as the room's latest edit of their kind and forwarded.

void UVornicCollabSceneSession::NoteLogicMaterialColor(AVornicMaterial* Material, const FLinearColor& Color)
{
	using namespace VornicCollabSceneSessionMat;
	if (!IsValid(Material))
	{
		return;
	}
	// The logic note is made for any live material, also one outside the main package; only the
	// room edit below is limited to shared materials.
	Note(TEXT("rgb"), UVornicRoomClock::Key(Material->GetEntityGuid()), Material, true);
	LogicNotes.Last().Color = Color;
	if (!IsShared(Material))
	{
		return;
	}
	// "rgb" differs from the tool's "color", so NoteMat keeps both kinds side by side. Whichever
	// was made last stands later in the list and wins when the rows are applied.
	const TSharedRef<FJsonObject> Edit = NewEdit(Material, TEXT("rgb"));
	const TSharedRef<FJsonObject> C = MakeShared<FJsonObject>();
	C->SetNumberField(TEXT("r"), R4(double(Color.R)));
	C->SetNumberField(TEXT("g"), R4(double(Color.G)));
	C->SetNumberField(TEXT("b"), R4(double(Color.B)));
	Edit->SetObjectField(TEXT("c"), C);
	NoteMat(Edit);
	// Only the material's GUID is handed on here, the edit itself being in MatNotes, so NoteMat
	// has to run first.
	NoteForward(TEXT("mats"), RoomGuid(Material));
}

void UVornicCollabSceneSession::NoteLogicMaterialAlpha(AVornicMaterial* Material, float Value)
{
	using namespace VornicCollabSceneSessionMat;
	if (!IsValid(Material))
	{
		return;
	}
	Note(TEXT("alpha"), UVornicRoomClock::Key(Material->GetEntityGuid()), Material, true);
	LogicNotes.Last().Value = Value;
	if (!IsShared(Material))
	{
		return;
	}
	const TSharedRef<FJsonObject> Edit = NewEdit(Material, TEXT("alpha"));
	// Sent on the material's own scale because ApplyMaterial does not divide for this op: 0.25 is
	// applied as 0.25.
	Edit->SetNumberField(TEXT("v"), R4(double(Value)));
	NoteMat(Edit);
	NoteForward(TEXT("mats"), RoomGuid(Material));
}

void UVornicCollabSceneSession::NoteLogicMaterialTexture(AVornicMaterial* Material, const FString& FileName)
{
	using namespace VornicCollabSceneSessionMat;
	if (!IsValid(Material))
	{
		return;
	}
	Note(TEXT("tex"), UVornicRoomClock::Key(Material->GetEntityGuid()), Material, true);
	LogicNotes.Last().Text = FileName;
	if (!IsShared(Material))
	{
		return;
	}
	const TSharedRef<FJsonObject> Edit = NewEdit(Material, TEXT("tex"));
	// Here "v" holds text, whereas the other ops store a number in it; ApplyMaterial tells them
	// apart by the op alone.
	Edit->SetStringField(TEXT("v"), FileName);
	NoteMat(Edit);
	NoteForward(TEXT("mats"), RoomGuid(Material));
}
