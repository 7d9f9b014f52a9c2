// velmora_rc SCRIPT.rc OUTPUT.cpp
// Compiles the resource script into the C++ source of the program's resource table. Any fault
// is reported as "SCRIPT:LINE: error: ..." with exit status 1, and no output is left behind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/win32/resource_table.h"
#include "tools/rc/dialog_template.h"
#include "tools/rc/emit_cpp.h"
#include "tools/rc/rc_error.h"
#include "tools/rc/rc_includes.h"
#include "tools/rc/rc_parser.h"
#include "tools/rc/resource_files.h"

namespace fs = std::filesystem;
using namespace win32::rc;

namespace {

// Resolves the includes, parses the result, then turns each parsed resource into bytes in script
// order; the first fault throws, so the caller gets the complete table or none.
std::vector<CompiledResource> Compile(const fs::path& scriptPath) {
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) throw RcError(0, "cannot open the script");
  std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const Resolved resolved = ResolveIncludes(source, scriptPath.parent_path());
  std::vector<CompiledResource> compiled;
  for (const Resource& resource : ParseScript(resolved.script, resolved.names)) {
    CompiledResource out{resource.type, resource.id, resource.language, {}};
    try {
      if (const auto* dialog = std::get_if<Dialog>(&resource.content)) {
        out.bytes = EncodeDialogTemplate(*dialog);
      } else {
        // A relative path counts from the script's directory, not from the directory the tool runs
        // in.
        fs::path file = scriptPath.parent_path() / std::get<FileReference>(resource.content).path;
        out.bytes = resource.type == win32::resources::kTypeBitmap ? LoadPackedDib(file)
                                                                   : LoadIconFile(file);
      }
    } catch (const std::runtime_error& e) {
      // The loaders know the file but not the script, so their message is rethrown with the line
      // where the resource's statement starts.
      throw RcError(resource.line, e.what());
    }
    compiled.push_back(std::move(out));
  }
  return compiled;
}

// Written beside the target and renamed over it, so a failed run never leaves half a file.
bool WriteAtomically(const fs::path& target, const std::string& text) {
  fs::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only at this point, such as on a full
    // disk, still shows in the test below.
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 tells wrong usage apart from status 1, a failed compilation or write.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SCRIPT.rc OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const fs::path script = argv[1];
  const fs::path output = argv[2];
  try {
    // Everything is compiled in memory before the output is touched, so a faulty script leaves an
    // earlier output as it was.
    std::string text = EmitCpp(Compile(script), script.filename().string());
    if (!WriteAtomically(output, text)) {
      std::fprintf(stderr, "%s: error: cannot write %s\n", argv[0], output.c_str());
      return 1;
    }
  } catch (const RcError& e) {
    std::fprintf(stderr, "%s:%d: error: %s\n", script.c_str(), e.line(), e.what());
    return 1;
  }
  return 0;
}
