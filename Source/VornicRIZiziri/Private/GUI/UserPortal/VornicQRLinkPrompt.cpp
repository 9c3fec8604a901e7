/*
 * Turns a scanned link into the text a user reads before accepting it. PromptFor first tries the
 * text as a local package address; if that fails it takes the sentence for the link's kind from
 * KindText and adds in brackets what TargetOf finds, such as a host, a key name or attribute
 * names. No state is kept between calls.
 */
#include "GUI/UserPortal/VornicQRLinkPrompt.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "System/VornicLocalPackage.h"

namespace VornicQRLinkPrompt
{
	namespace
	{
		// The authority of the first "scheme://" in Text, without user part and path.
		FString HostAfterScheme(const FString& Text, int32 From)
		{
			const int32 Scheme = Text.Find(TEXT("://"), ESearchCase::CaseSensitive, ESearchDir::FromStart, From);
			if (Scheme == INDEX_NONE)
			{
				return FString();
			}
			FString Rest = Text.Mid(Scheme + 3);
			// Cutting at the earliest stop comes before the search for '@', so an '@' in a path or
			// query cannot shift the host. After the scheme, me@host:80/p becomes me@host:80 and
			// then host:80; the port stays in.
			int32 End = Rest.Len();
			for (const TCHAR Stop : {TEXT('/'), TEXT('?'), TEXT('#'), TEXT('&')})
			{
				int32 At = INDEX_NONE;
				if (Rest.FindChar(Stop, At))
				{
					End = FMath::Min(End, At);
				}
			}
			Rest.LeftInline(End);
			int32 At = INDEX_NONE;
			if (Rest.FindLastChar(TEXT('@'), At))
			{
				Rest.RightChopInline(At + 1);
			}
			return Rest.Left(80);
		}

		FString KindText(EVornicLinkType Kind)
		{
			const TCHAR* Key = TEXT("QRUnrecognized");
			switch (Kind)
			{
			case EVornicLinkType::Package:
				Key = TEXT("QRPackageDetectedPrompt");
				break;
			case EVornicLinkType::Invite:
			case EVornicLinkType::ScheduledSession:
				Key = TEXT("QRInvitationDetectedPrompt");
				break;
			case EVornicLinkType::EnterpriseKey:
				Key = TEXT("AddEnterpriseKeyPrompt");
				break;
			case EVornicLinkType::DeviceAttribute:
				Key = TEXT("SetDeviceAttributesPrompt");
				break;
			case EVornicLinkType::EnterprisePackage:
				Key = TEXT("AddEnterprisePackagePrompt");
				break;
			case EVornicLinkType::EnterprisePackageList:
				Key = TEXT("AddEnterprisePackageListPrompt");
				break;
			default:
				break;
			}
			// These texts live only in the table; without an entry the key itself is shown.
			FString Text;
			return VornicNewPortalLocFind(Key, Text) ? Text : FString(Key);
		}
	}

	FString TargetOf(const FString& Link)
	{
		const FString Trimmed = Link.TrimStartAndEnd();
		switch (UVornicURLProtocolsManager::GetLinkType(Trimmed))
		{
		case EVornicLinkType::EnterpriseKey:
		{
			FString Name;
			FString Secret;
			// The secret comes out of the same call but is not returned, so the prompt shows only
			// the name.
			UVornicURLProtocolsManager::ReadEnterpriseKeyLink(Trimmed, Name, Secret);
			return Name.Left(80);
		}
		case EVornicLinkType::DeviceAttribute:
		{
			TArray<TPair<FString, FString>> Attributes;
			UVornicURLProtocolsManager::ReadDeviceAttributeLink(Trimmed, Attributes);
			TArray<FString> Names;
			for (const TPair<FString, FString>& Attribute : Attributes)
			{
				Names.Add(Attribute.Key);
			}
			if (Names.IsEmpty())
			{
				// Not the data form: the parameters the link names are what it would set.
				TArray<FString> Pairs;
				Trimmed.Mid(Trimmed.Find(TEXT("?")) + 1).ParseIntoArray(Pairs, TEXT("&"));
				for (const FString& Pair : Pairs)
				{
					FString Name = Pair;
					int32 Equals = INDEX_NONE;
					if (Pair.FindChar(TEXT('='), Equals))
					{
						Name = Pair.Left(Equals);
					}
					if (!Name.IsEmpty())
					{
						Names.Add(Name);
					}
				}
			}
			return FString::Join(Names, TEXT(", ")).Left(120);
		}
		case EVornicLinkType::EnterprisePackage:
		case EVornicLinkType::EnterprisePackageList:
		{
			// Where the package comes from: the host of the address the link carries.
			const int32 Query = Trimmed.Find(TEXT("?"));
			// The search starts at the query because the link's own scheme comes first: from
			// position 0 it would report the link's own host, not that of the carried address.
			// Without a query there is no target.
			return Query == INDEX_NONE ? FString() : HostAfterScheme(Trimmed, Query);
		}
		case EVornicLinkType::Unknown:
			return FString();
		default:
			return HostAfterScheme(Trimmed, 0);
		}
	}

	FString PromptFor(const FString& Link)
	{
		const FString Trimmed = Link.TrimStartAndEnd();
		FString Address;
		// Both tests must pass; a text that looks like a local package link but yields no address
		// falls through to the prompt for its kind.
		if (VornicLocalPackage::IsLocalPackageLink(Trimmed) && VornicLocalPackage::ParseAddress(Trimmed, Address))
		{
			return VornicNewPortalLoc(TEXT("QrLocalPackageFound"), TEXT("Code found: {0}. Press Accept to connect.")).Replace(TEXT("{0}"), *Address);
		}
		const EVornicLinkType Kind = UVornicURLProtocolsManager::GetLinkType(Trimmed);
		const FString Text = KindText(Kind);
		const FString Target = TargetOf(Trimmed);
		// An empty target drops the brackets as well.
		return Target.IsEmpty() ? Text : FString::Printf(TEXT("%s (%s)"), *Text, *Target);
	}
}
