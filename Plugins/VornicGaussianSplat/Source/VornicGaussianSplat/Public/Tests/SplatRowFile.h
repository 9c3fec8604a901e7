// For tests that need a .splat file: Count splats along +x, one a centimetre, all the same look
// (32 bytes a splat: position, scale, colour, rotation).
#pragma once

#include "CoreMinimal.h"
#include "Tests/ScratchFolder.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace VornicTests
{
	inline std::string WriteSplatRow(const FScratchFolder& Folder, const std::string& Name, int32 Count)
	{
		std::vector<unsigned char> Out;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			for (float V : {float(Index), 0.0f, 0.0f, 0.1f, 0.2f, 0.3f})
			{
				unsigned char Bytes[4];
				std::memcpy(Bytes, &V, 4);
				Out.insert(Out.end(), Bytes, Bytes + 4);
			}
			Out.insert(Out.end(), {255, 10, 20, 200, 255, 128, 128, 128});
		}
		const std::string Path = Folder.Path(Name);
		std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Out.data()), std::streamsize(Out.size()));
		return Path;
	}
}
