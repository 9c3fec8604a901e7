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

	// The fields of the key, attribute and device rows: a rounded well whose outline brightens on
	// hover and turns to the accent on focus, the body font at 11 in the given colour.
	inline FEditableTextBoxStyle RowFieldStyle(const FLinearColor& TextColor)
	{
		FEditableTextBoxStyle Style = FStyle::FieldStyle(11.f, TextColor, TextColor);
		Style.BackgroundImageNormal = FStyle::RoundedBox(FStyle::Surface3(), 8.f, FStyle::Border(0.06f), 1.f);
		Style.BackgroundImageHovered = FStyle::RoundedBox(FStyle::Surface3(), 8.f, FStyle::Border(0.12f), 1.f);
		Style.BackgroundImageFocused = FStyle::RoundedBox(FStyle::Surface3(), 8.f, FStyle::AccentA(0.4f), 1.f);
		Style.BackgroundImageReadOnly = FStyle::RoundedBox(FStyle::Surface3(), 8.f);
		Style.BackgroundColor = FSlateColor(FLinearColor::White);
		Style.Padding = FMargin(10.f, 8.f);
		return Style;
	}

	inline void ShowIf(UWidget* Widget, bool bVisible)
	{
		if (Widget)
		{
			Widget->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		}
	}
}
