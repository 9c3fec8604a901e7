// What the tests read of the UI manager's widgets: pressing a message box's buttons as the user
// would, and the newest screen message still shown.
#pragma once

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/VornicScreenMessage.h"
#include "GUI/VornicScreenMessageContainer.h"
#include "Managers/VornicUIManager.h"

namespace VornicUITests
{
	// Clicks the confirm (or the second) button of the box under Guid; false when there is no such
	// box or the button is not shown.
	inline bool PressMessageButton(UVornicUIManager* UI, const FGuid& Guid, bool bConfirm)
	{
		UVornicNewPortalDesktopConfirmModal* Modal = UI ? UI->GetMessageModal(Guid) : nullptr;
		UVornicNewPortalTextButton* Button = Modal ? (bConfirm ? Modal->GetConfirmButton() : Modal->GetCancelButton()) : nullptr;
		if (!Button || Button->GetVisibility() == ESlateVisibility::Collapsed)
		{
			return false;
		}
		Button->OnClicked.Broadcast();
		return true;
	}

	// The lines of the current screen-message column, oldest first (headless worlds have no
	// viewport to show it in).
	inline TArray<UVornicScreenMessage*> ShownScreenMessages(const UVornicUIManager* UI)
	{
		TArray<UVornicScreenMessage*> Shown;
		const UVornicScreenMessageContainer* Container = UI ? UI->VornicScreenMessageContainer : nullptr;
		if (!Container || !Container->VerticalBox)
		{
			return Shown;
		}
		for (int32 Index = 0; Index < Container->VerticalBox->GetChildrenCount(); ++Index)
		{
			if (UVornicScreenMessage* Line = Cast<UVornicScreenMessage>(Container->VerticalBox->GetChildAt(Index)))
			{
				Shown.Add(Line);
			}
		}
		return Shown;
	}

	// The newest line's text, empty when none is shown.
	inline FString LatestScreenMessage(const UVornicUIManager* UI)
	{
		const TArray<UVornicScreenMessage*> Shown = ShownScreenMessages(UI);
		return Shown.IsEmpty() || !Shown.Last()->MessageText ? FString() : Shown.Last()->MessageText->GetText().ToString();
	}

	inline FLinearColor LatestScreenMessageColour(const UVornicUIManager* UI)
	{
		const TArray<UVornicScreenMessage*> Shown = ShownScreenMessages(UI);
		return Shown.IsEmpty() || !Shown.Last()->MessageText ? FLinearColor::Transparent
															 : Shown.Last()->MessageText->ColorAndOpacity.GetSpecifiedColor();
	}
}
