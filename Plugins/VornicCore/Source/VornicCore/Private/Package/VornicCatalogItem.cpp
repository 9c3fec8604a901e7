#include "Package/VornicCatalogItem.h"

namespace
{
bool HasScheme(const FString& Location)
{
	const int32 Colon = Location.Find(TEXT("://"));
	if (Colon <= 0)
	{
		return false;
	}
	for (int32 Index = 0; Index < Colon; ++Index)
	{
		const TCHAR Ch = Location[Index];
		if (!FChar::IsAlnum(Ch) && Ch != TEXT('+') && Ch != TEXT('-') && Ch != TEXT('.'))
		{
			return false;
		}
	}
	return true;
}

// Collapses "." and ".." elements and repeated slashes of the path part; ".." never climbs above
// the start (of the path after the scheme and host, or after a leading slash).
FString Normalise(const FString& Location)
{
	FString Prefix;
	FString Path = Location;
	Path.ReplaceInline(TEXT("\\"), TEXT("/"));
	if (HasScheme(Path))
	{
		const int32 Colon = Path.Find(TEXT("://"));
		const int32 HostEnd = Path.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Colon + 3);
		if (HostEnd == INDEX_NONE)
		{
			return Path;
		}
		Prefix = Path.Left(HostEnd + 1);
		Path = Path.Mid(HostEnd + 1);
	}
	else if (Path.StartsWith(TEXT("/")))
	{
		Prefix = TEXT("/");
		Path = Path.Mid(1);
	}
	TArray<FString> Parts;
	Path.ParseIntoArray(Parts, TEXT("/"), true);
	TArray<FString> Kept;
	for (const FString& Part : Parts)
	{
		if (Part == TEXT("."))
		{
			continue;
		}
		if (Part == TEXT(".."))
		{
			if (Kept.Num() > 0 && Kept.Last() != TEXT(".."))
			{
				Kept.Pop();
			}
			else if (Prefix.IsEmpty())
			{
				Kept.Add(Part);
			}
			continue;
		}
		Kept.Add(Part);
	}
	return Prefix + FString::Join(Kept, TEXT("/"));
}
} // namespace

FString UVornicCatalogItem::JoinLocation(const FString& Base, const FString& Location)
{
	if (Location.IsEmpty())
	{
		return Normalise(Base);
	}
	if (Base.IsEmpty() || HasScheme(Location) || Location.StartsWith(TEXT("/")))
	{
		return Normalise(Location);
	}
	return Normalise(Base + TEXT("/") + Location);
}

FString UVornicCatalogItem::GetUrl() const
{
	// Parent links are weak and a tree is finite; the walk is still bounded against a loop.
	TArray<const UVornicCatalogItem*> Chain;
	for (const UVornicCatalogItem* Node = this; Node != nullptr && Chain.Num() < 256; Node = Node->Parent.Get())
	{
		if (Chain.Contains(Node))
		{
			break;
		}
		Chain.Add(Node);
	}
	FString Result = Chain.Last()->BaseUrl;
	for (int32 Index = Chain.Num() - 1; Index >= 0; --Index)
	{
		Result = JoinLocation(Result, Chain[Index]->Url);
	}
	return Result;
}
