// The map the network tests open.
#pragma once

#include "CoreMinimal.h"
#include "Engine/ContentRegistry.h"

inline const TCHAR* DescribeNetTestMap()
{
	static bool bDescribed = false;
	if (!bDescribed)
	{
		bDescribed = FContentRegistry::Get().AddDescriptionFromText(TEXT(
			"Type = Map\n"
			"Path = /Game/Tests/NetArena\n"
			"GameMode = NetTestGameMode\n"
			"[Actor]\n"
			"Name = Placed\n"
			"Class = NetTestActor\n"
			"Property.Counter = 1\n"), TEXT("NetArena"));
	}
	return TEXT("/Game/Tests/NetArena");
}

// A map of no actors whose game mode holds each joining player's account check until its test
// answers it (ANetTestAccountGameMode).
inline const TCHAR* DescribeNetAccountMap()
{
	static bool bDescribed = false;
	if (!bDescribed)
	{
		bDescribed = FContentRegistry::Get().AddDescriptionFromText(TEXT(
			"Type = Map\n"
			"Path = /Game/Tests/NetAccountArena\n"
			"GameMode = NetTestAccountGameMode\n"), TEXT("NetAccountArena"));
	}
	return TEXT("/Game/Tests/NetAccountArena");
}
