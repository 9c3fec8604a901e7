// The ini text format: sections, keys with their array operators, comments and quoted values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace UE::Config::Private
{
	enum class EIniLineKind
	{
		Section,     // [Name]
		Set,         // Key=Value
		AddUnique,   // +Key=Value
		AddAlways,   // .Key=Value
		Remove,      // -Key=Value
		Clear,       // !Key=...
	};

	struct FIniLine
	{
		EIniLineKind Kind = EIniLineKind::Set;
		std::u16string Name;   // section name or key
		std::u16string Value;
	};

	// Splits ini text into its meaningful lines; comments, blank lines and lines without '='
	// inside a section are dropped. Keys and values are trimmed; a value wholly in double quotes
	// loses the quotes and its escapes (\" \\ \n) are resolved.
	std::vector<FIniLine> ParseIniText(std::u16string_view Text);

	// Writes a value so that ParseIniText gives it back unchanged.
	std::u16string EncodeIniValue(std::u16string_view Value);
}
