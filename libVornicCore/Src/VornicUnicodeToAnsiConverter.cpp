/*
 * Turns names with non-ASCII characters into ASCII ones and remembers the generated names in
 * stringStore, so that a name gets the same answer until Reset. GenerateAnsiFileName splits a
 * path, converts its base name through GenerateAnsiName and puts the path together again. Both
 * share the store and the counter that numbers results.
 */
#include "VornicUnicodeToAnsiConverter.h"

namespace Vornic
{

std::map<CVornicString, CVornicString> CVornicUnicodeToAnsiConverter::stringStore;
int CVornicUnicodeToAnsiConverter::counter = 0;

void CVornicUnicodeToAnsiConverter::Reset()
{
	stringStore.clear();
	counter = 0;
}

CVornicString CVornicUnicodeToAnsiConverter::GenerateAnsiName(CVornicString name, CVornicString suffix, bool numbered)
{
	// A stored answer wins, whatever suffix or numbering this call asks for.
	auto found = stringStore.find(name);
	if (found != stringStore.end())
		return found->second;

	CVornicString ascii;
	bool anyKept = false;
	bool allKept = true;
	const unsigned int n = name.Length();
	for (unsigned int i = 0; i < n; ++i)
	{
		const unsigned int c = static_cast<unsigned int>(name[static_cast<int>(i)]);
		if (c >= 1 && c <= 127)
		{
			ascii += static_cast<wchar_t>(c);
			anyKept = true;
		}
		else
		{
			ascii += L'_';
			allKept = false;
		}
	}
	if (allKept)
		return name;

	// With suffix "Tex", numbering on and counter 0, "aé" gives "Vornic_Auto_a_Tex0"; a name with
	// no ASCII character at all contributes only the suffix.
	CVornicString result = CVornicString(L"Vornic_Auto_") + (anyKept ? ascii + suffix : suffix);
	if (numbered)
	{
		result = result + CVornicString::FromInt(counter);
		++counter;
	}
	stringStore[name] = result;
	return result;
}

CVornicString CVornicUnicodeToAnsiConverter::GenerateAnsiFileName(CVornicString path, CVornicString suffix)
{
	auto found = stringStore.find(path);
	if (found != stringStore.end())
		return found->second;

	CVornicString name = path;
	name.RemovePath();
	const CVornicString ext = name.Extension();
	name.RemoveExt();

	const CVornicString generated = GenerateAnsiName(name, suffix, false);
	const bool renamed = !(generated == name);
	const CVornicString dir = path.Path(L'/');

	auto compose = [&](const CVornicString& base) {
		CVornicString result = base;
		result.SetPath(dir, L'/');
		return result + L"." + ext;
	};

	CVornicString result = compose(generated);
	if (renamed)
	{
		// Two different names can map to the same ASCII name: number the later ones.
		auto taken = [&](const CVornicString& candidate) {
			for (const auto& entry : stringStore)
				if (entry.second == candidate)
					return true;
			return false;
		};
		// For é.png and è.png in one folder with suffix "T", the first becomes Vornic_Auto_T.png
		// and the second, with counter 0, Vornic_Auto_T0.png.
		while (taken(result))
		{
			result = compose(generated + CVornicString::FromInt(counter));
			++counter;
		}
	}
	// Paths whose name did not change are stored too, so that a later generated path cannot repeat
	// them.
	stringStore[path] = result;
	return result;
}

CVornicString CVornicUnicodeToAnsiConverter::GetAnsiPathName(CVornicString path)
{
	return path.GetAnsiFileName();
}

} // namespace Vornic
