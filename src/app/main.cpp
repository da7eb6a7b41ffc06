// Korvelin: evaluation of membrane conductance measurements.
#include "app/application.h"

int main(int argc, char** argv) {
    return korvelin::RunKorvelin(argc, argv);
}
