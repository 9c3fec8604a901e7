// Small helpers shared by the settings window's source files.
#pragma once

#include "Components/EditableTextBox.h"
#include "Components/Widget.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Types/SlateEnums.h"

namespace VornicSettingsWindowShared
{
	using FStyle = FVornicNewPortalStyle;

	inline void SetFieldTooltip(UWidget* Widget, const FString& Text)
	{
		if (Widget)
		{
			Widget->SetToolTipText(FText::FromString(Text));
		}
	}

	inline bool IsEnterOrFocusLoss(ETextCommit::Type CommitType)
	{
		return CommitType == ETextCommit::OnEnter || CommitType == ETextCommit::OnUserMovedFocus;
	}

	inline FString Trimmed(const UEditableTextBox* Field)
	{
		return Field ? Field->GetText().ToString().TrimStartAndEnd() : FString();
	}

	inline void ShowIf(UWidget* Widget, bool bVisible)
	{
		if (Widget)
		{
			Widget->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		}
	}
}
