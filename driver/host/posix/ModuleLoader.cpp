#include "driver/host/ModuleLoader.h"

#include <dlfcn.h>

void RestrictLibrarySearch() {}

ModuleLoader::~ModuleLoader() {
    Unload();
}

bool ModuleLoader::Load(const std::string& path) {
    Unload();
    error.clear();
    // dlopen searches the library path for a bare name; a module is always
    // named by path here, as Windows does for a name with a separator.
    std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_LOCAL: two modules may export the same interface names.
    handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot load " + path;
        return false;
    }
    return true;
}

void* ModuleLoader::Find(const std::string& name) const {
    if (!handle)
        return nullptr;
    return dlsym(handle, name.c_str());
}

void ModuleLoader::Unload() {
    if (handle)
        dlclose(handle);
    handle = nullptr;
}
