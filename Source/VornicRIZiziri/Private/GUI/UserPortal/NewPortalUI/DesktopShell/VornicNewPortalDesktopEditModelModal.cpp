#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopEditModelModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("EditModel"), TEXT("Edit model"));
}

namespace VornicNewPortalEditModelModal
{
	void AddTag(TArray<FString>& Tags, const FString& Part)
	{
		const FString Tag = Part.TrimStartAndEnd();
		if (!Tag.IsEmpty() && !Tags.ContainsByPredicate([&Tag](const FString& Known) { return Known.Equals(Tag, ESearchCase::IgnoreCase); }))
		{
			Tags.Add(Tag);
		}
	}
}

bool UVornicNewPortalDesktopEditModelModal::ParseTagText(const FString& Text, TArray<FString>& InOutTags, FString& OutRemainder)
{
	OutRemainder = Text;
	if (!Text.Contains(TEXT(",")))
	{
		return false;
	}
	TArray<FString> Parts;
	Text.ParseIntoArray(Parts, TEXT(","), true);
	OutRemainder.Reset();
	if (!Text.EndsWith(TEXT(",")) && Parts.Num() > 0)
	{
		OutRemainder = Parts.Pop();
	}
	for (const FString& Part : Parts)
	{
		VornicNewPortalEditModelModal::AddTag(InOutTags, Part);
	}
	return true;
}

TArray<FString> UVornicNewPortalDesktopEditModelModal::TagsForSave(const TArray<FString>& Committed, const FString& PendingText)
{
	TArray<FString> Result = Committed;
	TArray<FString> Parts;
	PendingText.ParseIntoArray(Parts, TEXT(","), true);
	for (const FString& Part : Parts)
	{
		VornicNewPortalEditModelModal::AddTag(Result, Part);
	}
	return Result;
}

void UVornicNewPortalDesktopEditModelModal::HandleTagsTextChanged(const FString& Text)
{
	FString Remainder;
	TagsInputText = Text;
	if (ParseTagText(Text, Tags, Remainder))
	{
		TagsInputText = Remainder;
	}
}
