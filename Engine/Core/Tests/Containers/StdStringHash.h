// Lets tests use std::string as a map key. Must be included before the container headers so that
// the containers' hash lookup sees it (std::string has no GetTypeHash of its own).
#pragma once

#include "Templates/TypeHash.h"

#include <string>

inline uint32 GetTypeHash(const std::string& Text)
{
	uint32 Hash = 5381;
	for (char C : Text)
	{
		Hash = Hash * 33u + (uint8)C;
	}
	return Hash;
}
