#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"

#include "System/VornicRIZiziriGlobals.h"

namespace VornicSceneUINotesPanel
{
	FString RecordingSlot(const FString& Key, const FString& RecordingId)
	{
		return (Key + TEXT("/") + RecordingId).ToLower();
	}
}

FString UVornicSceneUINotesPanel::PanelTitle() const
{
	return VornicNewPortalLoc(TEXT("Notes"), TEXT("Notes"));
}

const FVornicSceneUINote* UVornicSceneUINotesPanel::FindRow(const FString& Key) const
{
	return Notes.FindByPredicate([&Key](const FVornicSceneUINote& Row) { return Row.Id.Equals(Key, ESearchCase::IgnoreCase); });
}

void UVornicSceneUINotesPanel::SetNotes(const TArray<FVornicSceneUINote>& InNotes)
{
	if (&InNotes != &Notes)
	{
		Notes = InNotes;
	}
	bool bOpenVanished = false;
	if (!OpenNoteId.IsEmpty() && !FindRow(OpenNoteId))
	{
		OpenNoteId.Empty();
		BackNoteId.Empty();
		bOpenVanished = true;
	}
	else if (!BackNoteId.IsEmpty() && !FindRow(BackNoteId))
	{
		BackNoteId.Empty();
	}
	RecordingProgress.Reset();
	if (bOpenVanished)
	{
		OnNoteClosed.Broadcast();
	}
}

void UVornicSceneUINotesPanel::SetSignedIn(bool bInSignedIn, const FString& Reason)
{
	bSignedIn = bInSignedIn;
	SignedOutReason = Reason;
}

void UVornicSceneUINotesPanel::SetOthersAllowed(bool bAllowed, const FString& Reason)
{
	if (bAllowed == bOthersAllowed && Reason == OthersReason)
	{
		return;
	}
	bOthersAllowed = bAllowed;
	OthersReason = Reason;
	if (!bOthersAllowed && Scope == EVornicSceneUINoteScope::Everyone)
	{
		Scope = EVornicSceneUINoteScope::Mine;
		KeepGroupingValid();
	}
}

void UVornicSceneUINotesPanel::SetHasCards(bool bInHasCards)
{
	if (bInHasCards != bHasCards)
	{
		bHasCards = bInHasCards;
		KeepGroupingValid();
	}
}

void UVornicSceneUINotesPanel::PickScope(EVornicSceneUINoteScope InScope)
{
	if (InScope == Scope || (InScope == EVornicSceneUINoteScope::Everyone && !bOthersAllowed))
	{
		return;
	}
	Scope = InScope;
	KeepGroupingValid();
	OnScopeChanged.Broadcast(Scope);
}

void UVornicSceneUINotesPanel::KeepGroupingValid()
{
	if (Scope == EVornicSceneUINoteScope::Mine)
	{
		if (Grouping != EVornicSceneUINoteGrouping::Name)
		{
			Grouping = EVornicSceneUINoteGrouping::Time;
		}
	}
	else if (!(Grouping == EVornicSceneUINoteGrouping::Card && bHasCards))
	{
		Grouping = EVornicSceneUINoteGrouping::People;
	}
}

void UVornicSceneUINotesPanel::OpenCompose(const FString& Key)
{
	if (Key.IsEmpty())
	{
		const bool bWasOpen = !OpenNoteId.IsEmpty();
		OpenNoteId.Empty();
		BackNoteId.Empty();
		if (bWasOpen)
		{
			OnNoteClosed.Broadcast();
		}
		return;
	}
	const bool bOther = !OpenNoteId.Equals(Key, ESearchCase::IgnoreCase);
	OpenNoteId = Key;
	if (bOther)
	{
		OnNoteOpened.Broadcast(Key);
	}
}

void UVornicSceneUINotesPanel::SetRecordingProgress(const FString& Key, const FString& RecordingId, const FString& Text)
{
	const FString Slot = VornicSceneUINotesPanel::RecordingSlot(Key, RecordingId);
	if (Text.IsEmpty())
	{
		RecordingProgress.Remove(Slot);
	}
	else
	{
		RecordingProgress.Add(Slot, Text);
	}
}

FString UVornicSceneUINotesPanel::RecordingText(const FString& Key, const FString& RecordingId) const
{
	if (const FString* Progress = RecordingProgress.Find(VornicSceneUINotesPanel::RecordingSlot(Key, RecordingId)))
	{
		return *Progress;
	}
	if (const FVornicSceneUINote* Row = FindRow(Key))
	{
		for (const FVornicSceneUINoteRecording& Recording : Row->Recordings)
		{
			if (Recording.Id.Equals(RecordingId, ESearchCase::IgnoreCase))
			{
				return Recording.Duration;
			}
		}
	}
	return FString();
}
