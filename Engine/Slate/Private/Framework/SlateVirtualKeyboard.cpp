#include "Framework/Application/SlateVirtualKeyboard.h"

#include "Widgets/SWidget.h"

namespace SlateVirtualKeyboardState
{
	// The entry each user's keyboard is shown for; weak, so a field that goes away lets go of it.
	TMap<uint32, TWeakPtr<SWidget>> GShown;
}

bool FSlateVirtualKeyboard::ShowsOnFocus(EVirtualKeyboardTrigger Trigger, EFocusCause Cause)
{
	if (Cause == EFocusCause::Cleared)
	{
		return false;
	}
	return Trigger == EVirtualKeyboardTrigger::OnAllFocusEvents || Cause == EFocusCause::Mouse;
}

void FSlateVirtualKeyboard::Show(bool bShow, uint32 UserIndex, const TSharedPtr<SWidget>& Entry)
{
	using SlateVirtualKeyboardState::GShown;
	if (bShow && Entry)
	{
		GShown.Add(UserIndex, Entry);
		return;
	}
	const TWeakPtr<SWidget>* Shown = GShown.Find(UserIndex);
	if (Shown && (!Entry || Shown->Pin() == Entry || !Shown->IsValid()))
	{
		GShown.Remove(UserIndex);
	}
}

TSharedPtr<SWidget> FSlateVirtualKeyboard::GetEntry(uint32 UserIndex)
{
	const TWeakPtr<SWidget>* Shown = SlateVirtualKeyboardState::GShown.Find(UserIndex);
	return Shown ? Shown->Pin() : nullptr;
}
