// Package links: a "vornicvr://" link taken apart into the record that opens its package.
#include "Managers/VornicVRPackageGameManager.h"

#include "Engine/World.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "Managers/VornicContentRecords.h"
#include "System/VornicLinkScene.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPackageLinks, Log, All);

namespace VornicPackageLinksImpl
{
	// Looks the key up in lower case, as the parser stores it. A missing key and an empty value
	// both give an empty string.
	FString Param(const TMap<FString, FString>& Params, const TCHAR* Key)
	{
		const FString* Value = Params.Find(FString(Key).ToLower());
		return Value ? *Value : FString();
	}
}

bool FVornicVRPackageGameManager::ParseBrowserVRLink(const FString& Link, FExternalModelData& OutData)
{
	using namespace VornicPackageLinksImpl;
	const FString Text = Link.Replace(TEXT("vornicvr://"), TEXT(""), ESearchCase::IgnoreCase);
	FString Target = Text;
	FString Query;
	// Split leaves its outputs alone when there is no "?", so Target then keeps the whole text and
	// Query stays empty.
	Text.Split(TEXT("?"), &Target, &Query);
	Target = FGenericPlatformHttp::UrlDecode(Target);
	// Restores a colon missing after the scheme. It runs after decoding, since the slashes may
	// arrive percent-encoded; "https//" has 7 characters and "http//" has 6, hence the two
	// offsets.
	if (Target.StartsWith(TEXT("https//"), ESearchCase::IgnoreCase))
	{
		Target = TEXT("https://") + Target.Mid(7);
	}
	else if (Target.StartsWith(TEXT("http//"), ESearchCase::IgnoreCase))
	{
		Target = TEXT("http://") + Target.Mid(6);
	}
	// Keys compare without case; a later value wins.
	TMap<FString, FString> Params;
	TArray<FString> Items;
	Query.ParseIntoArray(Items, TEXT("&"), true);
	for (const FString& Item : Items)
	{
		FString Key = Item;
		FString Value;
		// Splitting comes before decoding, so an encoded "&" or "=" stays part of its value. An
		// item without "=" becomes a key with an empty value.
		Item.Split(TEXT("="), &Key, &Value);
		Params.Add(FGenericPlatformHttp::UrlDecode(Key).ToLower(), FGenericPlatformHttp::UrlDecode(Value));
	}
	FExternalModelData Data;
	const bool bTcApi = Param(Params, TEXT("tcapi")).ToBool();
	Data.IsTCAPI = bTcApi ? TEXT("true") : TEXT("false");
	Data.Package = Target;
	if (bTcApi)
	{
		Data.Endpoint = Param(Params, TEXT("endpoint"));
		Data.Auth = Param(Params, TEXT("auth"));
		Data.Actor = Param(Params, TEXT("actor"));
		Data.Registration = Param(Params, TEXT("registration"));
		Data.Context = Param(Params, TEXT("context"));
		Data.PackageGuid = Param(Params, TEXT("guid")).Replace(TEXT("\""), TEXT(""));
		Data.LessonGuid = Param(Params, TEXT("lesson_guid")).Replace(TEXT("\""), TEXT(""));
		// Replaces the link's target only when it starts with "http"; otherwise the target stays.
		const FString Package = Param(Params, TEXT("vrpackage"));
		if (Package.StartsWith(TEXT("http"), ESearchCase::IgnoreCase))
		{
			Data.Package = Package;
		}
	}
	Data.LaunchUrl = Query;
	// Filled even when the result is false: HandleBrowserVRProtocol needs the package to log why
	// it was refused.
	OutData = Data;
	return FVornicLinkScene::IsOpenable(Data.Package);
}

void FVornicVRPackageGameManager::HandleBrowserVRProtocol(FString Link, UWorld* InWorld)
{
	FExternalModelData Data;
	if (!ParseBrowserVRLink(Link, Data))
	{
		UE_LOG(LogVornicPackageLinks, Warning, TEXT("A package link is not opened: its scene %s"), FVornicLinkScene::WhyRefused(Data.Package));
		return;
	}
	if (AVornicViewerGameState* State = InWorld ? Cast<AVornicViewerGameState>(InWorld->GetGameState()) : nullptr)
	{
		State->OpenModelWithModelData(Data);
	}
}
