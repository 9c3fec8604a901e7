// Environment edits of the scene UI's environment tool, sent to the room and run on the others'
// environment tool as their local edits would run.
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/LimitSetting.h"
#include "Characters/VornicLocalPlayer.h"
#include "GUI/SceneUI/VornicSceneUIController.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySpace.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHUD.h"

// The depth test stops echoes. ApplyEnvRows and ApplyPendingEnvEdits raise RemoteApplyDepth while
// they run the tool's handlers, so a Notify call that comes out of such a handler ends here and
// the room's own edit isn't sent back to it.
bool UVornicCollabSceneSession::CanNoteEnv() const
{
	// No check of the link: an edit made while it is away is noted for late joiners and waits in the
	// outbox (or is dropped) by the send path's own rules.
	return bActive && !bLeft && RemoteApplyDepth <= 0;
}

// The switch travels as the number 1 or 0, and ApplyEnvEdit reads it back as a bool, taking false
// when "v" is absent.
void UVornicCollabSceneSession::NotifyEnvToggle(FName Key, bool bOn)
{
	if (!CanNoteEnv())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("toggle"));
	Ev->SetStringField(TEXT("key"), Key.ToString());
	Ev->SetNumberField(TEXT("v"), bOn ? 1 : 0);
	// NoteEnv reports nothing back, so the event below is sent even when the note table is full
	// and no note was kept.
	NoteEnv(Ev);
	SendEv(TEXT("env"), Ev);
}

void UVornicCollabSceneSession::NotifyEnvValue(FName Key, float Value)
{
	if (!CanNoteEnv())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("value"));
	Ev->SetStringField(TEXT("key"), Key.ToString());
	Ev->SetNumberField(TEXT("v"), VornicRelaySpace::R4(double(Value)));
	NoteEnv(Ev);
	SendEv(TEXT("env"), Ev);
}

// Background edits all carry the same key, so in NoteEnv a new chip replaces the one noted before
// and a single "bg" note remains.
void UVornicCollabSceneSession::NotifyEnvBackground(int32 Chip)
{
	if (!CanNoteEnv())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("bg"));
	Ev->SetStringField(TEXT("key"), FString());
	Ev->SetNumberField(TEXT("v"), Chip);
	NoteEnv(Ev);
	SendEv(TEXT("env"), Ev);
}

// Alpha isn't sent. ApplyEnvEdit builds the colour again with an alpha of 1.
void UVornicCollabSceneSession::NotifyEnvColor(FName Key, const FLinearColor& Color)
{
	if (!CanNoteEnv())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("color"));
	Ev->SetStringField(TEXT("key"), Key.ToString());
	// The type of "v" depends on "op": an object with r, g and b for "color", a plain number for
	// the other three. A new op needs its own branch in ApplyEnvEdit to be read back.
	const TSharedRef<FJsonObject> Rgb = MakeShared<FJsonObject>();
	Rgb->SetNumberField(TEXT("r"), VornicRelaySpace::R4(double(Color.R)));
	Rgb->SetNumberField(TEXT("g"), VornicRelaySpace::R4(double(Color.G)));
	Rgb->SetNumberField(TEXT("b"), VornicRelaySpace::R4(double(Color.B)));
	Ev->SetObjectField(TEXT("v"), Rgb);
	NoteEnv(Ev);
	SendEv(TEXT("env"), Ev);
}

// Keeps the last edit of each pair of op and key, compared without case. Two "value" edits of one
// key, 0.2 then 0.5, leave one note with 0.5, while a "toggle" of that key stays as a separate
// note.
void UVornicCollabSceneSession::NoteEnv(const TSharedPtr<FJsonObject>& Edit)
{
	if (!Edit.IsValid() || !Edit->HasField(TEXT("op")))
	{
		return;
	}
	const FString Op = VornicCollab::JsonString(Edit, TEXT("op"), FString());
	const FString Key = VornicCollab::JsonString(Edit, TEXT("key"), FString());
	// The old note goes before the room check, so changing a setting that is already noted counts
	// against the limit without its own earlier entry. The new note is then added at the end,
	// which keeps the list in the order of the last edits.
	EnvNotes.RemoveAll([&Op, &Key](const TSharedPtr<FJsonObject>& Kept) {
		return VornicCollab::JsonString(Kept, TEXT("op"), FString()).Equals(Op, ESearchCase::IgnoreCase)
			&& VornicCollab::JsonString(Kept, TEXT("key"), FString()).Equals(Key, ESearchCase::IgnoreCase);
	});
	static const TLimitSetting<int32> MaxNotes(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxEnvNotes"), MaxEnvNotes, 1, 1 << 20);
	if (!TableCaps.HasRoom(TEXT("environment notes"), EnvNotes.Num(), MaxNotes.Get()))
	{
		return;
	}
	// The note is a new object with just these fields, so whatever else a received event carries
	// isn't kept. The value itself is shared with the edit, not copied.
	const TSharedRef<FJsonObject> Note = MakeShared<FJsonObject>();
	Note->SetStringField(TEXT("op"), Op);
	Note->SetStringField(TEXT("key"), Key);
	if (const TSharedPtr<FJsonValue> V = Edit->TryGetField(TEXT("v")))
	{
		Note->SetField(TEXT("v"), V);
	}
	EnvNotes.Add(Note);
}

// The edit is noted even if the tool can't run it yet, so the rows this machine gives from EnvRows
// contain it either way. RemoteApplyDepth isn't raised here; ApplyEnvRows does that around its
// calls.
void UVornicCollabSceneSession::ApplyEnv(const TSharedRef<FJsonObject>& Ev)
{
	NoteEnv(Ev);
	static const TLimitSetting<int32> MaxPending(TEXT("/Script/VornicRIZiziri.Collab"), TEXT("MaxPendingEnvEdits"), MaxPendingEnvEdits, 1, 1 << 20);
	// A false result means the environment tool isn't there yet, and the edit waits for
	// ApplyPendingEnvEdits. An unknown op or an unusable value returns true and so never enters
	// the queue.
	if (!ApplyEnvEdit(Ev) && TableCaps.HasRoom(TEXT("waiting environment edits"), PendingEnvEdits.Num(), MaxPending.Get()))
	{
		PendingEnvEdits.Add(Ev);
	}
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::EnvRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const TSharedPtr<FJsonObject>& Note : EnvNotes)
	{
		const TSharedPtr<FJsonValue> V = Note->TryGetField(TEXT("v"));
		// A note without a value gets a null cell, because ApplyEnvRows drops rows with fewer than
		// three cells.
		Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueString>(VornicCollab::JsonString(Note, TEXT("op"), FString())),
			MakeShared<FJsonValueString>(VornicCollab::JsonString(Note, TEXT("key"), FString())), V.IsValid() ? V : MakeShared<FJsonValueNull>()}));
	}
	return Rows;
}

// Replays the rows of EnvRows in their order, so that the edit made last is also applied last.
void UVornicCollabSceneSession::ApplyEnvRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
		if (!Row.IsValid() || !Row->TryGetArray(Cells) || !Cells || Cells->Num() < 3 || !(*Cells)[0].IsValid() || !(*Cells)[1].IsValid())
		{
			continue;
		}
		FString Op;
		FString Key;
		(*Cells)[0]->TryGetString(Op);
		(*Cells)[1]->TryGetString(Key);
		const TSharedRef<FJsonObject> Edit = MakeShared<FJsonObject>();
		Edit->SetStringField(TEXT("op"), Op);
		Edit->SetStringField(TEXT("key"), Key);
		// A null cell turns back into a missing "v", the reverse of what EnvRows writes.
		if ((*Cells)[2].IsValid() && !(*Cells)[2]->IsNull())
		{
			Edit->SetField(TEXT("v"), (*Cells)[2]);
		}
		ApplyEnv(Edit);
	}
}

void UVornicCollabSceneSession::ApplyPendingEnvEdits()
{
	if (PendingEnvEdits.IsEmpty())
	{
		return;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	// The first waiting edit doubles as the test for the tool: while it can't be applied, the
	// whole queue stays as it is for the next call.
	if (!PendingEnvEdits[0].IsValid() || !ApplyEnvEdit(PendingEnvEdits[0].ToSharedRef()))
	{
		return;
	}
	// The queue is moved out before the loop, so an edit queued while a handler runs lands in the
	// emptied member and not in the array being walked. Index starts at 1 because entry 0 was
	// applied by the test above.
	const TArray<TSharedPtr<FJsonObject>> Rest = MoveTemp(PendingEnvEdits);
	PendingEnvEdits.Reset();
	for (int32 Index = 1; Index < Rest.Num(); ++Index)
	{
		if (Rest[Index].IsValid())
		{
			ApplyEnvEdit(Rest[Index].ToSharedRef());
		}
	}
}

// Returns whether the environment tool was reached, not whether the edit changed something. A
// missing player, HUD, shell or tool each gives false.
bool UVornicCollabSceneSession::ApplyEnvEdit(const TSharedRef<FJsonObject>& Ev)
{
	UWorld* World = GetWorld();
	APlayerController* Player = VornicLocalPlayer::GetController(World);
	AVornicHUD* Hud = Player ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
	UVornicSceneUIController* Shell = Hud ? Hud->SceneUIController : nullptr;
	UVornicSceneUIEnvironmentController* Environment = Shell ? Cast<UVornicSceneUIEnvironmentController>(Shell->EnvironmentController) : nullptr;
	if (!Environment)
	{
		return false;
	}
	const FString Op = VornicCollab::JsonString(Ev, TEXT("op"), FString());
	const FName Key(*VornicCollab::JsonString(Ev, TEXT("key"), FString()));
	if (Op.Equals(TEXT("toggle"), ESearchCase::IgnoreCase))
	{
		Environment->HandleEnvToggle(Key, VornicCollab::JsonBool(Ev, TEXT("v"), false));
	}
	else if (Op.Equals(TEXT("value"), ESearchCase::IgnoreCase))
	{
		const double Value = VornicCollab::JsonNumber(Ev, TEXT("v"), 0.0);
		// The clamp below can't sort out a NaN, so a value that isn't finite is dropped first. A
		// finite one is limited, for example 5.0e7 to 1.0e6.
		if (FMath::IsFinite(Value))
		{
			Environment->HandleEnvValue(Key, float(FMath::Clamp(Value, -1.0e6, 1.0e6)));
		}
	}
	else if (Op.Equals(TEXT("bg"), ESearchCase::IgnoreCase))
	{
		// Clamped as a double before the cast, since a double outside the int32 range has no
		// defined result there. 7 becomes 3, and 2.9 is cut to 2.
		Environment->HandleEnvBackgroundType(int32(FMath::Clamp(VornicCollab::JsonNumber(Ev, TEXT("v"), 0.0), -1.0, 3.0)));
	}
	else if (Op.Equals(TEXT("color"), ESearchCase::IgnoreCase))
	{
		const TSharedPtr<FJsonObject>* Rgb = nullptr;
		if (Ev->TryGetObjectField(TEXT("v"), Rgb) && Rgb && Rgb->IsValid())
		{
			const TSharedRef<FJsonObject> V = Rgb->ToSharedRef();
			Environment->ApplyRemoteColor(Key, FLinearColor(float(VornicCollab::JsonNumber(V, TEXT("r"), 0.0)), float(VornicCollab::JsonNumber(V, TEXT("g"), 0.0)),
				float(VornicCollab::JsonNumber(V, TEXT("b"), 0.0)), 1.f));
		}
	}
	return true;
}
