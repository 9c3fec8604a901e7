#include "Files/PathAlgebra.h"

#include <vector>

namespace UE::Files::Private
{
	namespace
	{
		char16_t FoldAscii(char16_t C)
		{
			return (C >= u'A' && C <= u'Z') ? char16_t(C - u'A' + u'a') : C;
		}

		size_t FindLastSlash(FPathView Path)
		{
			for (size_t I = Path.size(); I > 0; --I)
			{
				if (IsSlash(Path[I - 1]))
				{
					return I - 1;
				}
			}
			return FPathView::npos;
		}

		// Length of the root prefix: "/" or "C:/" (or "C:"), 0 for a relative path.
		size_t RootLength(FPathView Path)
		{
			if (!Path.empty() && IsSlash(Path[0]))
			{
				return 1;
			}
			if (Path.size() >= 2 && Path[1] == u':' && ((Path[0] >= u'A' && Path[0] <= u'Z') || (Path[0] >= u'a' && Path[0] <= u'z')))
			{
				return (Path.size() >= 3 && IsSlash(Path[2])) ? 3 : 2;
			}
			return 0;
		}

		// Position of the extension's dot in the file name part, npos when there is none.
		size_t FindExtensionDot(FPathView Path)
		{
			const size_t Slash = FindLastSlash(Path);
			const size_t Start = Slash == FPathView::npos ? 0 : Slash + 1;
			const size_t Dot = Path.rfind(u'.');
			if (Dot == FPathView::npos || Dot < Start)
			{
				return FPathView::npos;
			}
			return Dot;
		}
	}

	FPathString CombinePaths(std::initializer_list<FPathView> Parts)
	{
		FPathString Out;
		bool bFirst = true;
		for (FPathView Part : Parts)
		{
			if (bFirst)
			{
				Out.assign(Part);
				bFirst = false;
				continue;
			}
			if (Out.empty())
			{
				Out.assign(Part);
				continue;
			}
			const bool bLeftSlash = IsSlash(Out.back());
			const bool bRightSlash = !Part.empty() && IsSlash(Part[0]);
			if (bLeftSlash && bRightSlash)
			{
				Part.remove_prefix(1);
			}
			else if (!bLeftSlash && !bRightSlash)
			{
				Out.push_back(u'/');
			}
			Out.append(Part);
		}
		return Out;
	}

	void NormalizeFilename(FPathString& Path)
	{
		for (char16_t& C : Path)
		{
			if (C == u'\\')
			{
				C = u'/';
			}
		}
	}

	void NormalizeDirectoryName(FPathString& Path)
	{
		NormalizeFilename(Path);
		while (Path.size() > 1 && Path.back() == u'/' && Path.size() > RootLength(Path))
		{
			Path.pop_back();
		}
	}

	bool CollapseRelativeDirectories(FPathString& Path)
	{
		const size_t Root = RootLength(Path);
		FPathView Rest = FPathView(Path).substr(Root);
		const bool bTrailingSlash = !Rest.empty() && IsSlash(Rest.back());
		std::vector<FPathView> Parts;
		size_t Start = 0;
		bool bChanged = false;
		while (Start <= Rest.size())
		{
			size_t End = Start;
			while (End < Rest.size() && !IsSlash(Rest[End]))
			{
				++End;
			}
			const FPathView Part = Rest.substr(Start, End - Start);
			if (Part == u".")
			{
				bChanged = true;
			}
			else if (Part == u"..")
			{
				if (Parts.empty() || Parts.back() == u"..")
				{
					return false;
				}
				Parts.pop_back();
				bChanged = true;
			}
			else if (!Part.empty() || End < Rest.size())
			{
				Parts.push_back(Part);
			}
			Start = End + 1;
		}
		if (!bChanged)
		{
			return true;
		}
		FPathString Out(Path.substr(0, Root));
		for (size_t I = 0; I < Parts.size(); ++I)
		{
			if (I > 0)
			{
				Out.push_back(u'/');
			}
			Out.append(Parts[I]);
		}
		if (bTrailingSlash && !Parts.empty())
		{
			Out.push_back(u'/');
		}
		Path = std::move(Out);
		return true;
	}

	void RemoveDuplicateSlashes(FPathString& Path)
	{
		FPathString Out;
		Out.reserve(Path.size());
		for (char16_t C : Path)
		{
			if (C == u'/' && !Out.empty() && Out.back() == u'/')
			{
				continue;
			}
			Out.push_back(C);
		}
		Path = std::move(Out);
	}

	bool IsRelative(FPathView Path)
	{
		return RootLength(Path) == 0;
	}

	bool IsDrive(FPathView Path)
	{
		if (Path.empty())
		{
			return false;
		}
		const size_t Root = RootLength(Path);
		return Root != 0 && (Root == Path.size() || (Root == 1 && Path.size() == 1));
	}

	FPathString ConvertRelativePathToFull(FPathView Base, FPathView Path)
	{
		FPathString Full = IsRelative(Path) ? CombinePaths({Base, Path}) : FPathString(Path);
		NormalizeFilename(Full);
		RemoveDuplicateSlashes(Full);
		CollapseRelativeDirectories(Full);
		return Full;
	}

	bool MakePathRelativeTo(FPathString& Path, FPathView RelativeTo)
	{
		FPathString Target(Path);
		FPathString From(RelativeTo);
		NormalizeFilename(Target);
		NormalizeFilename(From);
		RemoveDuplicateSlashes(Target);
		RemoveDuplicateSlashes(From);
		if (!CollapseRelativeDirectories(Target) || !CollapseRelativeDirectories(From))
		{
			return false;
		}
		if (IsRelative(Target) != IsRelative(From) || !EqualsIgnoreCase(Target.substr(0, RootLength(Target)), From.substr(0, RootLength(From))))
		{
			return false;
		}
		// The folder of From: everything up to its last '/'.
		const size_t FromSlash = From.rfind(u'/');
		From = FromSlash == FPathString::npos ? FPathString() : From.substr(0, FromSlash);

		auto SplitParts = [](FPathView P)
		{
			std::vector<FPathView> Parts;
			size_t Start = RootLength(P);
			while (Start < P.size())
			{
				size_t End = P.find(u'/', Start);
				if (End == FPathView::npos)
				{
					End = P.size();
				}
				if (End > Start)
				{
					Parts.push_back(P.substr(Start, End - Start));
				}
				Start = End + 1;
			}
			return Parts;
		};
		const std::vector<FPathView> TargetParts = SplitParts(Target);
		const std::vector<FPathView> FromParts = SplitParts(From);
		size_t Common = 0;
		while (Common < TargetParts.size() && Common < FromParts.size() && TargetParts[Common] == FromParts[Common])
		{
			++Common;
		}
		FPathString Out;
		for (size_t I = Common; I < FromParts.size(); ++I)
		{
			Out.append(u"../");
		}
		for (size_t I = Common; I < TargetParts.size(); ++I)
		{
			Out.append(TargetParts[I]);
			if (I + 1 < TargetParts.size())
			{
				Out.push_back(u'/');
			}
		}
		if (!Target.empty() && Target.back() == u'/' && Common < TargetParts.size())
		{
			Out.push_back(u'/');
		}
		Path = std::move(Out);
		return true;
	}

	FPathString GetCleanFilename(FPathView Path)
	{
		const size_t Slash = FindLastSlash(Path);
		return FPathString(Slash == FPathView::npos ? Path : Path.substr(Slash + 1));
	}

	FPathString GetBaseFilename(FPathView Path, bool bRemovePath)
	{
		const size_t Dot = FindExtensionDot(Path);
		FPathView NoExt = Dot == FPathView::npos ? Path : Path.substr(0, Dot);
		return bRemovePath ? GetCleanFilename(NoExt) : FPathString(NoExt);
	}

	FPathString GetExtension(FPathView Path, bool bIncludeDot)
	{
		const size_t Dot = FindExtensionDot(Path);
		if (Dot == FPathView::npos)
		{
			return FPathString();
		}
		return FPathString(Path.substr(bIncludeDot ? Dot : Dot + 1));
	}

	FPathString GetPath(FPathView Path)
	{
		const size_t Slash = FindLastSlash(Path);
		return Slash == FPathView::npos ? FPathString() : FPathString(Path.substr(0, Slash));
	}

	FPathString GetPathLeaf(FPathView Path)
	{
		while (!Path.empty() && IsSlash(Path.back()))
		{
			Path.remove_suffix(1);
		}
		return GetCleanFilename(Path);
	}

	FPathString ChangeExtension(FPathView Path, FPathView NewExtension)
	{
		const size_t Dot = FindExtensionDot(Path);
		if (Dot == FPathView::npos)
		{
			return FPathString(Path);
		}
		FPathString Out(Path.substr(0, Dot));
		if (!NewExtension.empty())
		{
			if (NewExtension[0] != u'.')
			{
				Out.push_back(u'.');
			}
			Out.append(NewExtension);
		}
		return Out;
	}

	FPathString SetExtension(FPathView Path, FPathView NewExtension)
	{
		const size_t Dot = FindExtensionDot(Path);
		FPathString Out(Dot == FPathView::npos ? Path : Path.substr(0, Dot));
		if (!NewExtension.empty())
		{
			if (NewExtension[0] != u'.')
			{
				Out.push_back(u'.');
			}
			Out.append(NewExtension);
		}
		return Out;
	}

	void Split(FPathView Path, FPathString& PathPart, FPathString& FilenamePart, FPathString& ExtensionPart)
	{
		PathPart = GetPath(Path);
		FilenamePart = GetBaseFilename(Path, true);
		ExtensionPart = GetExtension(Path, false);
	}

	bool EqualsIgnoreCase(FPathView A, FPathView B)
	{
		if (A.size() != B.size())
		{
			return false;
		}
		for (size_t I = 0; I < A.size(); ++I)
		{
			if (FoldAscii(A[I]) != FoldAscii(B[I]))
			{
				return false;
			}
		}
		return true;
	}

	bool IsUnderDirectory(FPathView Path, FPathView Directory)
	{
		while (Directory.size() > 1 && Directory.back() == u'/')
		{
			Directory.remove_suffix(1);
		}
		if (Path.size() < Directory.size() || !EqualsIgnoreCase(Path.substr(0, Directory.size()), Directory))
		{
			return false;
		}
		return Path.size() == Directory.size() || Path[Directory.size()] == u'/' || Directory.back() == u'/';
	}

	bool ValidatePath(FPathView Path, FPathString& Reason)
	{
		const size_t Root = RootLength(Path);
		for (size_t I = 0; I < Path.size(); ++I)
		{
			const char16_t C = Path[I];
			const bool bDriveColon = C == u':' && I == 1 && Root >= 2;
			if (C < 32 || C == u'"' || C == u'*' || C == u'?' || C == u'<' || C == u'>' || C == u'|' || (C == u':' && !bDriveColon))
			{
				Reason = u"Path may not contain the character '";
				Reason.push_back(C < 32 ? u' ' : C);
				Reason.append(u"'");
				return false;
			}
		}
		return true;
	}

	bool MatchesWildcard(FPathView Name, FPathView Pattern)
	{
		// Iterative matcher with back-tracking to the last '*'.
		size_t N = 0, P = 0, StarP = FPathView::npos, StarN = 0;
		while (N < Name.size())
		{
			if (P < Pattern.size() && (Pattern[P] == u'?' || FoldAscii(Pattern[P]) == FoldAscii(Name[N])))
			{
				++N;
				++P;
			}
			else if (P < Pattern.size() && Pattern[P] == u'*')
			{
				StarP = P++;
				StarN = N;
			}
			else if (StarP != FPathView::npos)
			{
				P = StarP + 1;
				N = ++StarN;
			}
			else
			{
				return false;
			}
		}
		while (P < Pattern.size() && Pattern[P] == u'*')
		{
			++P;
		}
		return P == Pattern.size();
	}
}
